/*
 * Pins down the string helpers by table: a row holds an input and the exact result, and the loop
 * prints the input or name of a row that fails. The rows lean towards edge cases such as empty
 * text, missing separators, cut-off sequences and oversized output. Malformed input does not raise
 * errors here; it is dropped, cut short or leaves the output as it was. The UTF-8 test also ties
 * three functions together, since the length computed by one sizes the buffer another fills.
 */
#include "platform/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StringUtilsTest, PathPieces)
{
    // The extension is what follows the last dot of the whole path, even if a slash comes after
    // it: "a.b/c" gives "b/c". Base name and directory ignore a trailing slash, so "a/b/" splits
    // into "a" and "b".
    const struct { const char* path; const char* extension; const char* base; const char* directory; } cases[] = {
        {"data/tex.rgb.jpg", "jpg", "tex.rgb", "data"},
        {"data/tex", "", "tex", "data"},
        {"data/tex.png", "png", "tex", "data"},
        {"a.b/c", "b/c", "c", "a.b"},
        {"name", "", "name", ""},
        {"data/fonts/a.fnt", "fnt", "a", "data/fonts"},
        {"a/b/", "", "b", "a"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ph::fileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(ph::fileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(ph::fileDirectory(c.path), c.directory) << c.path;
    }
}

TEST(StringUtilsTest, SmallTransformations)
{
    ph::string path = "C:\\Games\\x/y";
    ph::toForwardSlashes(path);
    EXPECT_EQ(path, "C:/Games/x/y");
    ph::string text = "abcd";
    ph::reverseInPlace(text);
    EXPECT_EQ(text, "dcba");
    EXPECT_EQ(ph::countLines(""), 1);
    // One more than the number of newlines, so text ending in a newline counts an empty last line.
    EXPECT_EQ(ph::countLines("a\nb\n"), 3);
    EXPECT_EQ(ph::toHexString(255), "000000FF");
    EXPECT_EQ(ph::toHexString(0xDEADBEEF), "DEADBEEF");
}

TEST(StringUtilsTest, EqualsIgnoreCase)
{
    // '[' and '{' differ by 0x20 just like 'A' and 'a', so folding case by that bit without a
    // letter check would make them equal.
    const struct { const char* a; const char* b; bool equal; } cases[] = {
        {"Hello World", "hELLO wORLD", true},
        {"abc", "abcd", false},
        {"", "", true},
        {"\xC4pfel", "\xC4PFEL", true},    // bytes of 0x80 and above compare as they are
        {"\xC4", "\xE4", false},           // no mapping outside ASCII
        {"[", "{", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(StringUtilsTest, Split)
{
    // Each separator adds a piece, empty ones included: the three "::" in "a::b::::c" give four.
    // An empty separator cannot split and returns the text whole.
    const struct { const char* text; const char* separator; ph::StringList pieces; } cases[] = {
        {"a\nb\n", "\n", {"a", "b", ""}},
        {"no separator", ",", {"no separator"}},
        {"", ",", {""}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
        {"whole text", "", {"whole text"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::split(c.text, c.separator), c.pieces) << c.text;
}

TEST(StringUtilsTest, ParseHex)
{
    // Leading blanks and "0x" are skipped, and reading stops at the first other character: "12zz"
    // gives 0x12, which is 18. Eight F digits wrap to -1 in an int.
    const struct { const char* text; int expected; } cases[] = {
        {"ff", 255}, {"  \t0x1A", 26}, {"FFFFFFFF", -1}, {"12zz", 0x12}, {"zz", 7}, {"", 7},
    };
    for (const auto& c : cases) {
        // A starting value that shows when nothing was stored, as for "zz" and the empty text.
        int out = 7;
        ph::parseHex(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(StringUtilsTest, FormatIsBoundedAndTerminated)
{
    EXPECT_EQ(ph::format("%d x %s", 3, "y"), "3 x y");
    const ph::string big(5000, 'q');
    const ph::string out = ph::format("<%s>", big.c_str());
    // The full result would be 5002 characters; it is cut to 1023, so the closing '>' is lost and
    // the last character is a 'q'.
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_EQ(out[0], '<');
    EXPECT_EQ(out.back(), 'q');
}

TEST(StringUtilsTest, Utf8ToUtf16)
{
    // Malformed bytes vanish without a replacement character, and a valid character after them is
    // kept. For the pair, U+1F600 minus 0x10000 is 0xF600: its upper ten bits 0x3D give D83D and
    // its lower ten bits 0x200 give DE00.
    const struct { const char* name; const char* bytes; std::u16string units; } cases[] = {
        {"ASCII", "Hello, world", u"Hello, world"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes as a pair", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {"lone continuation byte", "\x80", u""},
        {"cut at the end", "A\xC3", u"A"},
        {"broken by a non-continuation", "\xE2\x82" "Z", u"Z"},
        {"lead byte F8 and above", "\xF8\xFF" "b", u"b"},
        {"mixed after an ASCII run", "abcdefgh\xC3\xA9ijkl", u"abcdefgh\u00E9ijkl"},
        {"empty", "", u""},
    };
    for (const auto& c : cases) {
        const std::size_t length = std::strlen(c.bytes);
        EXPECT_EQ(ph::utf8ToWide(c.bytes), c.units) << c.name;
        // This count sizes the buffer for the decoder, so a smaller result than the decoder writes
        // would overrun it.
        EXPECT_EQ(ph::utf8WideLength(c.bytes, length), c.units.size()) << c.name;
        // Misaligned input takes the byte-at-a-time path: the result must be the same.
        std::string shifted = std::string("#") + c.bytes;
        std::u16string out(ph::utf8WideLength(shifted.data() + 1, length), u'\0');
        // Without output the destination is null, and the returned end must then be null too, for
        // a difference of 0.
        char16_t* end = ph::utf8Decode(out.empty() ? nullptr : &out[0], shifted.data() + 1, length);
        EXPECT_EQ(out, c.units) << c.name;
        EXPECT_EQ(end - (out.empty() ? nullptr : &out[0]), static_cast<std::ptrdiff_t>(c.units.size())) << c.name;
    }
}

}  // namespace
