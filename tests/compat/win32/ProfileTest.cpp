/*
 * Checks reading and writing of Windows INI files through the private profile calls. Each test
 * works in a temporary folder of its own: it writes a file there, goes through the Windows call,
 * and compares the value returned or the exact bytes left in the file. The cases also fix the
 * rules for case, blanks, quotes, repeated sections and missing files.
 */
#include "TempFolder.h"

#include "compat/win32/windows.h"

#include <gtest/gtest.h>

namespace {

using win32test::TempFolder;

// The default DEF lets a caller tell a missing key from one whose value is empty.
std::string read(const std::string& file, const char* section, const char* key, const char* def = "DEF") {
    char buffer[256];
    GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file.c_str());
    return buffer;
}

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;
};

// The first section of a name hides later ones, so B in a second [S] is not found. Only a matching
// pair of quotes is removed, and the blanks inside it stay.
TEST(ProfileTest, ReadsWithWindowsRules) {
    const ReadCase cases[] = {
        {"Plain", "[SYSTEM]\r\nWindowed=1\r\n", "SYSTEM", "Windowed", "1"},
        {"SectionAndKeyIgnoreCase", "[system]\nwINDOWED=1\n", "SYSTEM", "Windowed", "1"},
        {"ValuesAreTrimmed", "[S]\n  Key  =   some value  \n", "S", "Key", "some value"},
        {"QuotesRemoved", "[S]\nKey=\"  quoted  \"\n", "S", "Key", "  quoted  "},
        {"SingleQuotesRemoved", "[S]\nKey='x'\n", "S", "Key", "x"},
        {"UnbalancedQuoteKept", "[S]\nKey=\"x\n", "S", "Key", "\"x"},
        {"FirstSectionWins", "[S]\nA=1\n[T]\nA=2\n[S]\nA=3\nB=4\n", "S", "A", "1"},
        {"LaterSameSectionNotMerged", "[S]\nA=1\n[S]\nB=4\n", "S", "B", "DEF"},
        {"EmptyValueIsFound", "[S]\nA=\n", "S", "A", ""},
        {"MissingKeyGivesDefault", "[S]\nA=1\n", "S", "B", "DEF"},
        {"MissingSectionGivesDefault", "[S]\nA=1\n", "X", "A", "DEF"},
        {"EqualsInValue", "[S]\nURL=http://a/?b=c\n", "S", "URL", "http://a/?b=c"},
        {"ByteOrderMark", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},
        {"SectionNameTrimmed", "[ S ]\nA=1\n", "S", "A", "1"},
    };
    TempFolder dir;
    for (const ReadCase& c : cases) {
        // The same file name is rewritten for each case, so a read must see the new content, not
        // that of the case before.
        dir.write("app.ini", c.content);
        EXPECT_EQ(read(dir / "app.ini", c.section, c.key), c.expected) << c.name;
    }
}

TEST(ProfileTest, MissingFileGivesDefaultAndTruncationIsTerminated) {
    TempFolder dir;
    EXPECT_EQ(read(dir / "none.ini", "SYSTEM", "Language", "EN"), "EN");
    EXPECT_EQ(read(dir / "none.ini", "SYSTEM", "Language", "EN  "), "EN");  // trailing blanks of the default go
    EXPECT_EQ(read(dir / "none.ini", "SYSTEM", "Language", nullptr), "");
    dir.write("a.ini", "[S]\nK=abcdef\n");
    char small[4];
    // Four bytes hold three characters and the terminator; the returned length leaves the
    // terminator out.
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", small, sizeof small, (dir / "a.ini").c_str()), 3u);
    EXPECT_STREQ(small, "abc");
    // A folder in place of the file is unreadable: the default again.
    EXPECT_EQ(read(dir.path(), "S", "K", "X"), "X");
}

TEST(ProfileTest, WritesUpdateInPlaceOrAppend) {
    TempFolder dir;
    const std::string file = dir / "app.ini";
    dir.write("app.ini", "; settings\r\n[SYSTEM]\r\nWindowed=0\r\nLanguage=EN\r\n\r\n[OTHER]\r\nX=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("system", "WINDOWED", "1", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "Volume", "7", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("NEW", "Key", "v", file.c_str()));
    // The first write matches section and key without regard to case and keeps the file's
    // spelling. Volume goes after the last key of its section, before the blank line, and the new
    // section goes at the end.
    EXPECT_EQ(dir.read("app.ini"),
              "; settings\r\n[SYSTEM]\r\nWindowed=1\r\nLanguage=EN\r\nVolume=7\r\n\r\n[OTHER]\r\nX=1\r\n"
              "[NEW]\r\nKey=v\r\n");
    // A null value deletes the key, and a null key deletes the whole section; the others must
    // stay.
    ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "Language", nullptr, file.c_str()));
    EXPECT_EQ(read(file, "SYSTEM", "Language"), "DEF");
    ASSERT_TRUE(WritePrivateProfileStringA("OTHER", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(read(file, "OTHER", "X"), "DEF");
    EXPECT_EQ(read(file, "SYSTEM", "Windowed"), "1");
}

TEST(ProfileTest, WriteCreatesTheFileButNotItsFolder) {
    TempFolder dir;
    const std::string file = dir / "new.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "Windowed", "1", file.c_str()));
    EXPECT_EQ(read(file, "SYSTEM", "Windowed"), "1");
    EXPECT_FALSE(WritePrivateProfileStringA("SYSTEM", "Windowed", "1", (dir / "no/such/dir.ini").c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "K", "V", file.c_str()));
}

TEST(ProfileTest, PathsWithBackslashesAndOtherCase) {
    TempFolder dir;
    dir.write("Sub/App.INI", "[S]\nK=found\n");
    // Both the separators and the case differ from the path on disk, so opening it takes more than
    // passing the string on.
    std::string windowsForm = dir.path() + "\\sub\\app.ini";
    EXPECT_EQ(read(windowsForm, "S", "K"), "found");
}

TEST(ProfileTest, ListsSectionsAndKeys) {
    TempFolder dir;
    dir.write("a.ini", "[A]\nx=1\ny=2\n[B]\n");
    char buffer[64];
    const DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, (dir / "a.ini").c_str());
    // Each name ends in a zero byte, and the returned count of 4 includes those two. The explicit
    // length is needed because a plain literal would stop at the first zero. Section B is listed
    // though it has no keys.
    EXPECT_EQ(std::string(buffer, n), std::string("A\0B\0", 4));
    const DWORD k = GetPrivateProfileStringA("a", nullptr, "", buffer, sizeof buffer, (dir / "a.ini").c_str());
    EXPECT_EQ(std::string(buffer, k), std::string("x\0y\0", 4));
}

}  // namespace
