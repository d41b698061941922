/*
 * Checks the string table's parser and its lookup, from memory and from files. A parameterised
 * test parses one text per case and compares a single looked-up value, where a null expectation
 * means that the name is absent. Separate tests cover what stays in the table after a malformed
 * entry, files that are missing or hold just the header, and replacing a value with add.
 */
#include "engine/GE_StringTable.h"

#include "EngineTestSupport.h"

#include <cctype>
#include <string>

namespace {

using enginetest::TempFolder;

// Put in front of the table texts, since without this first line the parser takes no entries.
const std::string header = "[GESTRINGTABLE]\n";

struct ParseCase {
    // Also becomes the test's name, so titles must still differ after the punctuation is replaced.
    const char* title;
    std::string text;
    std::string name;
    const char* expected;  // null: not in the table
};

// Test names carry the title only; the default printer would dump the bytes (pointers included).
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.title; }

class StringTableParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringTableParse, LooksUpTheValue)
{
    const ParseCase& c = GetParam();
    GE_StringTable table;
    // The result is not checked here; a case is judged by its lookup alone.
    table.parse(c.text.data(), c.text.size(), "test.txt");
    const char* value = table.lookup(c.name.c_str());
    if (!c.expected) {
        EXPECT_EQ(value, nullptr);
    } else {
        // Stops the test on null, because the next line builds a std::string from the pointer.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::string(value), c.expected);
    }
}

// Blanks around a line break inside a value shrink to one space, and escaped blanks or line feeds
// just before the break go with them. In "escaped blanks and line feeds" the first \n therefore
// vanishes, while the one between b and c stays. The last case stores a name of 70 characters
// under its first 63.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringTableParse,
    ::testing::Values(
        ParseCase{"escapes", header + "GREETING = \"Hello\\nworld\"\n; comment\n", "GREETING", "Hello\nworld"},
        ParseCase{"later value wins", header + "A=\"one\"\nA=\"two\"\n", "A", "two"},
        ParseCase{"escaped quotes", header + "Q = \"say \\\"hi\\\" now\"", "Q", "say \"hi\" now"},
        ParseCase{"backslash pair", header + "B=\"a\\\\b\"", "B", "a\\b"},
        ParseCase{"line break with blanks", header + "W = \"first   \n   second\"", "W", "first second"},
        ParseCase{"CR LF inside a value", header + "W = \"first \r\n second\"", "W", "first second"},
        ParseCase{"escaped line feed before a line break folds into the blank", header + "E = \"a\\n\nb\"", "E", "a b"},
        ParseCase{"escaped blanks and line feeds before a line break", header + "E = \"a \\n\\ \t\r\n  b\\nc\"", "E", "a b\nc"},
        ParseCase{"CR LF after the header", "[GESTRINGTABLE]\r\nFIRST=\"x\"", "FIRST", "x"},
        ParseCase{"comment on the last line without line feed", header + "K=\"v\"\n; last", "K", "v"},
        ParseCase{"value running to the end", header + "K=\"open", "K", "open"},
        ParseCase{"backslash at the very end", header + "K=\"ab\\", "K", "ab"},
        ParseCase{"high bytes are characters", header + "N\xC3\xA9=\"\xC3\xA9t\xC3\xA9\"", "N\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        ParseCase{"case-sensitive names", header + "Key=\"v\"", "KEY", nullptr},
        ParseCase{"missing header", "GREETING=\"Hello\"", "GREETING", nullptr},
        ParseCase{"name cut at 63 characters", header + std::string(70, 'n') + "=\"v\"", std::string(63, 'n'), "v"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        // Test names may hold only letters, digits and underscores: "later value wins" becomes
        // later_value_wins.
        std::string name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* p = info.param.title; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(StringTable, MalformedEntryKeepsTheEntriesBeforeIt)
{
    GE_StringTable table;
    // The second entry lacks its equals sign. Parsing stops there, so A is kept and the
    // well-formed C is not reached.
    const std::string text = header + "A=\"1\"\nB \"2\"\nC=\"3\"";
    EXPECT_FALSE(table.parse(text.data(), text.size(), "bad.txt"));
    EXPECT_STREQ(table.lookup("A"), "1");
    EXPECT_EQ(table.lookup("B"), nullptr);
    EXPECT_EQ(table.lookup("C"), nullptr);

    GE_StringTable unquoted;
    // A value without quotes is malformed too, and nothing of the entry is stored.
    const std::string second = header + "A=1";
    EXPECT_FALSE(unquoted.parse(second.data(), second.size(), "bad.txt"));
    EXPECT_EQ(unquoted.size(), 0u);
}

TEST(StringTable, ReadsFilesAndSurvivesShortOnes)
{
    TempFolder folder;
    // A file that cannot be read leaves an empty table that can still be used.
    GE_StringTable missing(folder.file("none.txt").c_str());
    EXPECT_EQ(missing.size(), 0u);

    // A header alone, with and without the byte after it: nothing past the end is read.
    for (const std::string& text : {std::string("[GESTRINGTABLE]"), std::string("[GESTRINGTABLE]\n")}) {
        std::string path = folder.write("short.txt", text);
        GE_StringTable table(path.c_str());
        EXPECT_EQ(table.size(), 0u);
    }

    std::string path = folder.write("table.txt", header + "HELLO = \"world\"\n");
    GE_StringTable table(path.c_str());
    EXPECT_STREQ(table.lookup("HELLO"), "world");

    // Adding an existing name replaces its value, as a repeated entry in a text does. The value is
    // looked up afresh instead of through the earlier pointer.
    table.add("HELLO", "again");
    EXPECT_STREQ(table.lookup("HELLO"), "again");
}

}  // namespace
