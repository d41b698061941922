#pragma once
// Free functions over ph::string: path pieces, slashes, lines, case-insensitive comparison,
// hexadecimal text, printf-style formatting and UTF-8 to UTF-16 conversion.

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

namespace ph {

// Text after the last "."; emptyString when there is none.
string fileExtension(const string& path);
// Text between the last "/" and the last "." (one trailing "/" skipped first).
string fileBaseName(const string& path);
// Text before the last "/" (one trailing "/" skipped first); emptyString when there is none.
string fileDirectory(const string& path);
void toForwardSlashes(string& path);
void reverseInPlace(string& text);
// 1 + the number of LF characters.
int countLines(const string& text);
// Same length and equal bytes after ASCII lower-casing; other bytes compare as they are.
bool equalsIgnoreCase(const string& a, const string& b);
// Pieces between non-overlapping occurrences of separator; empty pieces are kept and the piece
// after the last occurrence is always added. An empty separator gives the whole text.
StringList split(const string& text, const string& separator);
// An unsigned hexadecimal number (leading blanks, optional "0x"); out is unchanged when there
// is none.
void parseHex(const string& text, int& out);
void parseHex(const string& text, unsigned int& out);
// Exactly 8 upper-case hexadecimal digits.
string toHexString(std::uint32_t value);
// printf-style; the result is cut at 1023 characters.
string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// UTF-8 to UTF-16. A byte below 0x80 gives one unit; well-formed 2- and 3-byte sequences one
// unit; 4-byte sequences a surrogate pair. Anything else (a stray continuation byte, a lead
// byte of 0xF8 or above, a sequence cut short) is skipped alone.
wstring utf8ToWide(const char* text);
wstring utf8ToWide(const string& text);
// The number of UTF-16 units the bytes decode to.
unsigned utf8WideLength(const char* bytes, std::size_t length);
// Decodes into destination (room for utf8WideLength units); returns the end of what it wrote.
char16_t* utf8Decode(char16_t* destination, const char* bytes, std::size_t length);

}  // namespace ph
