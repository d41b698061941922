#pragma once
// The text type of every interface: a narrow byte string. Where text is UTF-8 it is the
// content, not the type, that says so. Wide text (for fonts) is UTF-16 code units.

#include <string>
#include <vector>

namespace ph {

using string = std::string;
using wstring = std::u16string;
using StringList = std::vector<string>;

// Returned by the helpers that find nothing.
inline const string emptyString;

}  // namespace ph
