#pragma once
// Linux file names for content written with Windows habits.
//
// Content paths may use backslashes and any ASCII case. resolvePath maps such a path to the OS
// path of an existing entry: the path as given (backslashes turned into "/") when that exists,
// otherwise the entry found component by component ignoring ASCII case (an exact match of a
// component wins over a case-insensitive one). When a component cannot be found, the part
// resolved so far is followed by the rest as given, so a file about to be created keeps its
// name in a folder that was found. Folder listings are cached; the file system drops the cache
// on every write and remove, and code that creates or deletes files by other means calls
// invalidatePathCache. Messages and cache keys keep the caller's own text.

#include "platform/String.h"

namespace ph {

ph::string resolvePath(const ph::string& path);

// Forgets every cached folder listing.
void invalidatePathCache();

// The folder of the running executable (/proc/self/exe), without a final "/".
ph::string programFolder();

}  // namespace ph
