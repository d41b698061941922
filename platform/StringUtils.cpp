/*
 * Helpers that work on the bytes of a string: cutting paths, splitting, comparing, converting
 * numbers and formatting. They keep no state between calls, and those that can fail return an
 * empty result or leave the output argument alone. The UTF-8 conversion runs one decoding routine
 * twice, first to count the UTF-16 units and then to fill a buffer of exactly that size, so both
 * passes must see the same bytes.
 */
#include "platform/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace ph {

string fileExtension(const string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == string::npos ? emptyString : path.substr(dot + 1);
}

// For "gfx/hero.png" the slash is at 3 and the dot at 8, which leaves "hero".
string fileBaseName(const string& path)
{
    if (path.empty())
        return emptyString;
    std::size_t length = path.size();
    if (path[length - 1] == '/')
        --length;
    const string p = path.substr(0, length);
    const std::size_t slash = p.rfind('/');
    const std::size_t start = slash == string::npos ? 0 : slash + 1;
    std::size_t end = p.rfind('.');
    // A dot before the last slash belongs to a directory: in "dir.d/hero" the dot is at 3 and the
    // name starts at 6, so the name runs to the end.
    if (end == string::npos || end < start)
        end = p.size();
    return p.substr(start, end - start);
}

string fileDirectory(const string& path)
{
    std::size_t length = path.size();
    if (length > 0 && path[length - 1] == '/')
        --length;
    // The search starts at the last character that counts, so a trailing slash is not found again:
    // "a/b/" gives "a". The test for 0 keeps length - 1 from wrapping around on an empty path.
    const std::size_t slash = path.rfind('/', length == 0 ? 0 : length - 1);
    if (length == 0 || slash == string::npos)
        return emptyString;
    return path.substr(0, slash);
}

void toForwardSlashes(string& path)
{
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
}

void reverseInPlace(string& text)
{
    std::size_t i = 0, j = text.size();
    // The range still to swap is [i, j). Comparing i + 1 with j avoids computing j - 1 for empty
    // text, where it would wrap.
    while (i + 1 < j) {
        std::swap(text[i], text[j - 1]);
        ++i;
        --j;
    }
}

// Empty text counts as one line, and a final LF opens another: "a\nb\n" gives 3.
int countLines(const string& text)
{
    int lines = 1;
    for (char ch : text)
        if (ch == '\n')
            ++lines;
    return lines;
}

bool equalsIgnoreCase(const string& a, const string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

StringList split(const string& text, const string& separator)
{
    StringList pieces;
    // An empty separator would match at start each time without moving it on, and the loop would
    // never end.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == string::npos)
            break;
        pieces.push_back(text.substr(start, at - start));
        // Continues behind the whole separator, so matches never overlap: "aaa" split by "aa"
        // gives "" and "a".
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void parseHex(const string& text, unsigned int& out)
{
    std::istringstream in(text);
    // A failed extraction also stores into its target, so it goes into a local and reaches out
    // only on success.
    unsigned int value = 0;
    if (in >> std::hex >> value)
        out = value;
}

void parseHex(const string& text, int& out)
{
    // Seeded with the old value, so text without a number hands the same value back. "FFFFFFFF"
    // comes out as -1.
    unsigned int value = static_cast<unsigned int>(out);
    parseHex(text, value);
    out = static_cast<int>(value);
}

string toHexString(std::uint32_t value)
{
    // Eight digits and the terminator; 255 gives "000000FF".
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return string(buffer, 8);
}

string format(const char* fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0)
        return string();
    // On a cut result n is the length the full text would have had, which can exceed the buffer,
    // so the length is measured again.
    return string(buffer, std::strlen(buffer));
}

namespace {

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The one decoding routine behind the length pass and the decode pass, so the two cannot
// disagree. `emit` is called with each UTF-16 unit.
template <class Emit>
void decodeUtf8(const char* text, std::size_t length, Emit emit)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        // Runs of ASCII, four bytes at a time.
        while (i + 4 <= length) {
            std::uint32_t word;
            std::memcpy(&word, p + i, 4);
            // The mask tests the top bit of all four bytes at once and is the same in either byte
            // order. The memcpy allows p + i to be unaligned.
            if (word & 0x80808080u)
                break;
            emit(char16_t(p[i]));
            emit(char16_t(p[i + 1]));
            emit(char16_t(p[i + 2]));
            emit(char16_t(p[i + 3]));
            i += 4;
        }
        if (i >= length)
            break;
        const unsigned char lead = p[i];
        // Each branch checks left before it looks at the following bytes, so a sequence cut off by
        // the end is never read past length.
        const std::size_t left = length - i;
        if (lead < 0x80) {
            emit(char16_t(lead));
            i += 1;
        } else if (lead >= 0xC0 && lead <= 0xDF && left >= 2 && isContinuation(p[i + 1])) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            emit(char16_t(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F)));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(p[i + 1]) &&
                   isContinuation(p[i + 2])) {
            emit(char16_t(((lead & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)));
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF7 && left >= 4 && isContinuation(p[i + 1]) &&
                   isContinuation(p[i + 2]) && isContinuation(p[i + 3])) {
            const std::uint32_t cp = (std::uint32_t(lead & 0x07) << 18) |
                                     (std::uint32_t(p[i + 1] & 0x3F) << 12) |
                                     (std::uint32_t(p[i + 2] & 0x3F) << 6) |
                                     std::uint32_t(p[i + 3] & 0x3F);
            // F0 9F 98 80 is 0x1F600: less 0x10000 and shifted by 10 it leaves 0x3D, so the pair
            // is D83D DE00. The low half needs no subtraction, as 0x10000 has its lower 10 bits
            // clear.
            emit(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            emit(char16_t(0xDC00 | (cp & 0x3FF)));
            i += 4;
        } else {
            // The bytes after it are looked at afresh, so in E2 41 the E2 is dropped and the "A"
            // survives.
            i += 1;  // not a sequence start: skipped alone
        }
    }
}

}  // namespace

unsigned utf8WideLength(const char* bytes, std::size_t length)
{
    unsigned units = 0;
    decodeUtf8(bytes, length, [&units](char16_t) { ++units; });
    return units;
}

// Writes no terminator and checks no bound; the destination must be sized by utf8WideLength over
// the same bytes.
char16_t* utf8Decode(char16_t* destination, const char* bytes, std::size_t length)
{
    decodeUtf8(bytes, length, [&destination](char16_t unit) { *destination++ = unit; });
    return destination;
}

wstring utf8ToWide(const char* text)
{
    if (!text)
        return wstring();
    const std::size_t length = std::strlen(text);
    wstring result(utf8WideLength(text, length), u'\0');
    if (!result.empty())
        utf8Decode(&result[0], text, length);
    return result;
}

// Goes through the C string, so the conversion stops at the first NUL even when the string holds
// more.
wstring utf8ToWide(const string& text)
{
    return utf8ToWide(text.c_str());
}

}  // namespace ph
