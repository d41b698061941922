/*
 * Writes small string tables and XML files into a temporary folder and checks which text or
 * placeholder the localization store returns for an id. The store is one shared instance, so the
 * fixture resets it before and after each of its tests and points the file system's base directory
 * at the folder meanwhile. A test writes a file, loads it by its bare name and then looks ids up.
 * One test goes through the Lua functions instead, and the last converts UTF-8 without the
 * fixture.
 */
#include "framework/app/Localization.h"

#include "platform/FileSystem.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The table files that are meant to load begin with this line. broken.txt has other text in its
// place, and its HELLO entry is then not found.
const std::string tableHeader = "[GESTRINGTABLE]\n";

// A temporary program folder as the file system's base directory, and a fresh store.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/localization-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedBase = ph::FileSystem::instance().baseDirectory;
        ph::FileSystem::instance().baseDirectory = folder + "/";
        store().reset();
    }
    void TearDown() override
    {
        store().reset();
        ph::FileSystem::instance().baseDirectory = savedBase;
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static wf::Localization& store() { return wf::Localization::instance(); }

    // Binary mode keeps the bytes as given, line ends included. The stream closes on return, so a
    // load that follows sees the complete file, and a second write to the same name replaces the
    // first.
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << bytes;
    }

    std::string folder;
    std::string savedBase;
};

TEST_F(LocalizationTest, DefaultTableKeepsTheBuiltInTexts)
{
    EXPECT_EQ(store().lookup("WARNING"), "Warning!");
    EXPECT_EQ(store().lookup("NO_SOUND_CARD"), "Sound card not detected. The game will continue without audio.");
    EXPECT_EQ(store().lookup("CANNOT_SWITCH_WINDOWED"),
              "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported.");
    // An id the table lacks comes back with a dollar sign in front, which shows on screen which
    // text is missing.
    EXPECT_EQ(store().lookup("HELLO"), "$HELLO");

    write("strings.txt", tableHeader + "WARNING = \"Careful\"\nHELLO = \"Hi\"\n");
    store().setDefaultTable("strings.txt");
    EXPECT_EQ(store().lookup("HELLO"), "Hi");
    EXPECT_EQ(store().lookup("WARNING"), "Warning!");  // the built-in text hides the file's
    EXPECT_EQ(store().lookup("FORCING_FULLSCREEN"),
              "Your screen resolution is not supported for windowed game mode.\nGame will be automatically switched to full screen.");

    // A missing file leaves a table with only the built-in texts, a malformed one what could
    // be read before the fault.
    store().setDefaultTable("missing.txt");
    // The replacement is total: "Hi" from strings.txt is gone although the missing file put
    // nothing in its place.
    EXPECT_EQ(store().lookup("HELLO"), "$HELLO");
    EXPECT_EQ(store().lookup("WARNING"), "Warning!");
    write("broken.txt", "not a string table\nHELLO = \"Hi\"\n");
    store().setDefaultTable("broken.txt");
    EXPECT_EQ(store().lookup("HELLO"), "$HELLO");
    EXPECT_EQ(store().lookup("NO_SOUND_CARD"), "Sound card not detected. The game will continue without audio.");

    // The built-in texts belong to the table object, so without one even WARNING has no text, and
    // the placeholder is a bare "$" without the id.
    store().defaultTable.reset();
    EXPECT_EQ(store().lookup("WARNING"), "$");
}

TEST_F(LocalizationTest, NamedTablesGiveTheirOwnPlaceholders)
{
    // Two cases are told apart: an unknown table gives "$|items|" without the key, while a loaded
    // table that lacks the key gives "|items|$L".
    EXPECT_EQ(store().lookupInTable("K", "items"), "$|items|");
    write("items1.txt", tableHeader + "K = \"one\"\n");
    write("items2.txt", tableHeader + "L = \"two\"\n");
    store().setNamedTable("items1.txt", "items");
    EXPECT_EQ(store().lookupInTable("K", "items"), "one");
    EXPECT_EQ(store().lookupInTable("L", "items"), "|items|$L");
    // Loading under the same name replaces the table.
    store().setNamedTable("items2.txt", "items");
    EXPECT_EQ(store().lookupInTable("K", "items"), "|items|$K");
    EXPECT_EQ(store().lookupInTable("L", "items"), "two");
    EXPECT_EQ(store().namedTables.size(), 1u);
    EXPECT_EQ(store().lookup("L"), "$L");  // named tables are not the default one
}

TEST_F(LocalizationTest, XmlTextsInTheCurrentLanguage)
{
    EXPECT_EQ(store().getXmlString("title"), "INVALID_XML_FILE");

    // The entries cover a named and a numeric character reference, a different element name, a raw
    // tab and line break in an attribute, an id without English text, and multi-byte characters.
    // XML turns the raw tab and line break into spaces, hence "one two three" below. The literal
    // is split after \x9F because the following "e" is a hex digit and would join the escape.
    write("texts.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<Texts>\n"
          "  <Text Id=\"title\" EN=\"Quillmere &amp; Co\" DE=\"Quillmere &#38; Kompanie\"/>\n"
          "  <Entry Id=\"lines\" EN=\"one\ttwo\nthree\"/>\n"
          "  <Text Id=\"only_de\" DE=\"Nur deutsch\"/>\n"
          "  <Text Id=\"umlaut\" EN=\"Gr\xC3\xBC\xC3\x9F" "e\"/>\n"
          "</Texts>\n");
    EXPECT_TRUE(store().loadXml("texts.xml"));
    EXPECT_EQ(store().getXmlString("title"), "Quillmere & Co");
    EXPECT_EQ(store().getXmlString("lines"), "one two three");  // element name does not matter
    EXPECT_EQ(store().getXmlString("umlaut"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(store().getXmlString("nothing"), "$nothing");
    // An id that exists but has no attribute for the current language gets this text instead of
    // the "$" form, which stands for an unknown id.
    EXPECT_EQ(store().getXmlString("only_de"), "NO_LACALIZATION|only_de");
    // Were the miss cached, the switch to DE below would still give the placeholder instead of
    // "Nur deutsch".
    EXPECT_EQ(store().xmlCache.count("only_de"), 0u);  // misses are not cached

    // Found texts stay cached across a language change...
    store().language = "DE";
    EXPECT_EQ(store().getXmlString("title"), "Quillmere & Co");
    EXPECT_EQ(store().getXmlString("only_de"), "Nur deutsch");
    // ...until the next file load empties the cache.
    EXPECT_TRUE(store().loadXml("texts.xml"));
    EXPECT_EQ(store().getXmlString("title"), "Quillmere & Kompanie");
}

TEST_F(LocalizationTest, BrokenXmlIsReportedAndGivesThePlaceholder)
{
    write("good.xml", "<Texts><T Id=\"a\" EN=\"A\"/></Texts>");
    ASSERT_TRUE(store().loadXml("good.xml"));
    EXPECT_EQ(store().getXmlString("a"), "A");

    // T is never closed, so the end tag of Texts does not match. The failed load also discards
    // what good.xml gave: "a" was cached as "A" a moment ago and now yields the placeholder.
    write("broken.xml", "<Texts><T Id=\"a\" EN=\"A\"></Texts>");
    EXPECT_FALSE(store().loadXml("broken.xml"));
    EXPECT_FALSE(store().xmlLoaded);
    EXPECT_EQ(store().getXmlString("a"), "INVALID_XML_FILE");

    EXPECT_FALSE(store().loadXml("missing.xml"));
    EXPECT_EQ(store().getXmlString("a"), "INVALID_XML_FILE");

    // Well-formed but without "Texts": loaded, and every id is missing.
    write("other.xml", "<Strings><T Id=\"a\" EN=\"A\"/></Strings>");
    EXPECT_TRUE(store().loadXml("other.xml"));
    EXPECT_EQ(store().getXmlString("a"), "$a");
}

TEST_F(LocalizationTest, ScriptFunctions)
{
    write("strings.txt", tableHeader + "HELLO = \"Hi\"\n");
    write("menu.txt", tableHeader + "START = \"Start\"\n");
    write("texts.xml", "<Texts><T Id=\"x\" EN=\"Ex\"/></Texts>");

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    // luabind has to be opened in the state before anything is bound to it. The bound functions
    // work on the same shared store that SetUp has reset.
    EXPECT_TRUE(wf::bindLocalization(L));
    // r[1] and r[2] are read before anything is loaded, so they show the built-in text and the XML
    // placeholder; the later reads show the effect of the three Set calls.
    const char* chunk = R"lua(
        local r = {}
        r[1] = GetLocalizedString("WARNING")
        r[2] = GetStringFromXml("x")
        SetStringTable("strings.txt")
        SetNamedStringTable("menu.txt", "menu")
        SetTextXml("texts.xml")
        r[3] = GetLocalizedString("HELLO")
        r[4] = GetLocalizedString("START", "menu")
        r[5] = GetLocalizedString("START", "none")
        r[6] = GetStringFromXml("x")
        return table.concat(r, ";")
    )lua";
    // On success the joined string is on top of the stack, on failure the error message, so index
    // -1 serves both. The string belongs to Lua and must be compared before lua_close.
    ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "Warning!;INVALID_XML_FILE;Hi;Start;$|none|;Ex");
    lua_close(L);
}

TEST(WidenTest, DecodesUtf8)
{
    // Each two-byte sequence becomes one unit: C3 BC gives 3 * 64 + 0x3C = 0xFC, and C3 9F gives
    // 0xDF, so seven bytes turn into five units.
    EXPECT_EQ(wf::widen("Gr\xC3\xBC\xC3\x9F" "e"), u"Gr\u00FC\u00DFe");
    EXPECT_EQ(wf::widen(""), u"");
}

}  // namespace
