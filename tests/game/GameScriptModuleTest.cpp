// The game's script module: profile files and their items, vector_string, the helper
// functions, the credits and the link files.

#include "GameScriptFixture.h"

#include "game/ScriptCalls.h"
#include "platform/Crc32.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::GameScriptFixture;
using gametest::readFile;
using gametest::writeFile;

using ProfileTest = GameScriptFixture;

// Takes ints so that expected file contents can hold NUL and values above 127. Each one is
// narrowed to the char with the same bit pattern, so 0x80 becomes a single byte and 0 does not end
// the string.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// The items of a profile followed by the CRC-32 of those items.
std::string withTrailer(const std::string& items)
{
    // The sum covers the items alone, count bytes included. Note the argument order: the size
    // comes before the data.
    const std::uint32_t crc = ph::crc32(items.size(), items.data());
    std::string s = items;
    // Least significant byte first: a sum of 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return s;
}

TEST_F(ProfileTest, ItemsAreWrittenInTheProfileFormatWithTheTrailerOnRelease)
{
    struct Case {
        const char* lua;
        std::string items;
    };
    // Counts are 32 bits and numbers are 32-bit floats, both little-endian. 2.5 is 0x40200000 and
    // so ends up as 00 00 20 40; 1.0 is 0x3F800000 and becomes 00 00 80 3F. A pair is just its
    // string followed by its number, with nothing to mark it as a pair.
    const Case cases[] = {
        {"w:WriteString('abc')", bytes({3, 0, 0, 0, 'a', 'b', 'c'})},
        // An empty string is its count alone; the file is not empty, so it gets a trailer.
        {"w:WriteString('')", bytes({0, 0, 0, 0})},
        // What follows a NUL byte is not written.
        {"w:WriteString('ab\\0cd')", bytes({2, 0, 0, 0, 'a', 'b'})},
        {"w:SerializePair('k', 2.5)", bytes({1, 0, 0, 0, 'k', 0x00, 0x00, 0x20, 0x40})},
        {"w:WriteNumber(1.0)", bytes({0x00, 0x00, 0x80, 0x3F})},
    };
    // All cases write to the same p.sav, so the whole-file comparison also proves that a new
    // writer replaces the earlier contents instead of appending to them.
    for (const Case& c : cases) {
        ASSERT_TRUE(run(std::string("local w = CreateProfileSerializer('p.sav') ") + c.lua + " w:Release()")) << c.lua;
        EXPECT_EQ(readFile(folder.path / "p.sav"), withTrailer(c.items)) << c.lua;
    }
    // A writer that wrote nothing leaves an empty file without a trailer.
    ASSERT_TRUE(run("CreateProfileSerializer('empty.sav'):Release()"));
    // Existence is checked separately because readFile gives an empty string for a missing file
    // too.
    EXPECT_TRUE(fs::exists(folder.path / "empty.sav"));
    EXPECT_EQ(readFile(folder.path / "empty.sav"), "");
}

TEST_F(ProfileTest, AReleasedProfileReadsBackAndPassesItsChecksum)
{
    // Items carry no type tag, so the reads must follow the order of the writes, and the pair
    // comes back as a string and then a number. The first ReadString still gets 'Mira' after
    // testCheckSum, so the check must not move the read position. The trailer is four bytes,
    // exactly one ReadNumber, which is why the reads after it find nothing and give 0 and ''.
    ASSERT_TRUE(run(R"(
        local w = CreateProfileSerializer('slot1.sav')
        w:WriteString('Mira')
        w:WriteNumber(7)
        w:SerializePair('volume', 0.5)
        w:Release()
        local r = CreateProfileDeserializer('slot1.sav')
        assert(r:testCheckSum())
        assert(r:ReadString() == 'Mira')
        assert(r:ReadNumber() == 7)
        assert(r:ReadString() == 'volume')
        assert(r:ReadNumber() == 0.5)
        -- Past the items: the trailer's bytes, then nothing at all.
        r:ReadNumber()
        assert(r:ReadNumber() == 0)
        assert(r:ReadString() == '')
        r:Release()
    )"));

    // Flipping one item byte breaks the checksum.
    std::string data = readFile(folder.path / "slot1.sav");
    // Bytes 0 to 3 are the count of 'Mira' and byte 4 is 'M', so this turns the 'i' (0x69) into
    // 'I' (0x49). The count stays valid and the file still parses; only the checksum can tell.
    data[5] ^= 0x20;
    writeFile(folder.path / "slot1.sav", data);
    ASSERT_TRUE(run("local r = CreateProfileDeserializer('slot1.sav') assert(not r:testCheckSum()) r:Release()"));
}

// The writer is kept in a global so that it outlives the chunk that made it. It is then given up
// through Autorelease, which puts the final release off until the pool ends, rather than through a
// direct Release as in the other tests.
TEST_F(ProfileTest, AProfileIsOnlyFinishedWhenTheScriptReleasesItsWriter)
{
    // Until its writer is released the save is not in place: the profile reads as absent.
    ASSERT_TRUE(run("pending = CreateProfileSerializer('late.sav') pending:WriteString('x')"));
    ASSERT_TRUE(run("assert(CreateProfileDeserializer('late.sav') == nil)"));
    ASSERT_TRUE(run("pending:Autorelease() pending = nil"));
    pool.reset();  // the step that held it ends
    // TearDown and the next chunk expect a current pool, as SetUp left one.
    pool.emplace();
    ASSERT_TRUE(run("local r = CreateProfileDeserializer('late.sav') assert(r:testCheckSum()) "
                    "assert(r:ReadString() == 'x') r:Release()"));
}

TEST_F(ProfileTest, ProfilesLiveInsideThePerUserFolderAndMayUseSubfolders)
{
    fs::create_directories(folder.path / "saves");
    ASSERT_TRUE(run("local w = CreateProfileSerializer('saves/one.sav') w:WriteNumber(1) w:Release()"));
    EXPECT_TRUE(fs::exists(folder.path / "saves" / "one.sav"));
    ASSERT_TRUE(run("DeleteProfileFile('saves/one.sav')"));
    EXPECT_FALSE(fs::exists(folder.path / "saves" / "one.sav"));
    ASSERT_TRUE(run("assert(CreateProfileDeserializer('absent.sav') == nil)"));

    // Names that leave the folder are refused: no reader, a writer that writes nothing, no
    // deletion, and an error record each time.
    gametest::TempDir outside;
    writeFile(outside.path / "victim.sav", "keep");
    // A path that starts with '..' and climbs from the profile folder to a file that really
    // exists, so a name that got through would visibly change or delete it.
    const fs::path relative = fs::relative(outside.path / "victim.sav", folder.path);
    // In order: a plain climb, an absolute path, a climb hidden behind an inner folder,
    // backslashes as separators, and the parent folder itself.
    const std::string names[] = {
        relative.string(),
        (outside.path / "victim.sav").string(),
        "saves/../" + relative.string(),
        "..\\\\victim.sav",
        "..",
    };
    for (const std::string& name : names) {
        // Without this, a record from the previous name would satisfy the check below.
        log.clear();
        // Handed over as a value, not pasted into the Lua source, where the backslashes would be
        // read as escapes.
        luabind::globals(L)["name"] = name;
        EXPECT_TRUE(run("assert(CreateProfileDeserializer(name) == nil)")) << name;
        // Unlike the reader, a refused writer is not nil: scripts can go on calling its methods
        // and releasing it without a check.
        EXPECT_TRUE(run("local w = CreateProfileSerializer(name) w:WriteString('overwritten') w:Release()")) << name;
        EXPECT_TRUE(run("DeleteProfileFile(name)")) << name;
        EXPECT_TRUE(logged("profile name refused")) << name;
        EXPECT_EQ(readFile(outside.path / "victim.sav"), "keep") << name;
    }
    // This is where the backslash name would land if its backslashes were taken as separators.
    EXPECT_FALSE(fs::exists(folder.path.parent_path() / "victim.sav"));
}

using ModuleTest = GameScriptFixture;

TEST_F(ModuleTest, VectorStringKeepsCopiesAndRefusesIndicesOutsideIt)
{
    // Indices count from 0, unlike Lua tables, and erasing moves later items down: 'second' goes
    // from 1 to 0. The global keeps the one-item vector for the chunks below.
    ASSERT_TRUE(run(R"(
        local v = vector_string()
        assert(v:size() == 0)
        v:push_back('first')
        v:push_back('second')
        assert(v:size() == 2 and v:get(0) == 'first' and v:get(1) == 'second')
        v:erase(0)
        assert(v:size() == 1 and v:get(0) == 'second')
        bad = v
    )"));
    // With one item left the only valid index is 0, so the size itself and -1 are the nearest
    // wrong values on either side.
    for (const char* call : {"bad:get(1)", "bad:get(-1)", "bad:erase(1)", "bad:erase(-1)"})
        EXPECT_NE(errorOf(call).find("outside 0 .. 0"), std::string::npos) << call;
    EXPECT_NE(errorOf("vector_string():get(0)").find("outside"), std::string::npos);
    // The refused erases must not have changed the contents.
    ASSERT_TRUE(run("assert(bad:size() == 1 and bad:get(0) == 'second') bad = nil"));
}

TEST_F(ModuleTest, HelperFunctions)
{
    // isThisElement has to cope with any Lua value. The awkward ones are userdata: vector_string()
    // is a bound object of another class, and io.stdout does not come from luabind at all.
    ASSERT_TRUE(run(R"(
        assert(CaseInsensitiveCompare('Save1', 'SAVE1'))
        assert(not CaseInsensitiveCompare('a', 'ab'))
        assert(not isThisElement(nil) and not isThisElement(1) and not isThisElement('x'))
        assert(not isThisElement({}) and not isThisElement(vector_string()) and not isThisElement(io.stdout))
        local s = CreateSprite()
        assert(isThisElement(s))
        local screen = Screen('s')
        assert(isThisElement(screen))
        screen:Release()
        theApp = getHalvex()
        assert(getHalvex():getSecondSprite() == nil)
        assert(getHalvex():getMainScreenStack() ~= nil)
        assert(getHalvex():getGameScreen() == nil)
    )"));
    EXPECT_EQ(global<HalvexApp*>("theApp"), app);
    // TearDown deletes the application while the Lua state stays open, so a global left here would
    // refer to a deleted object.
    ASSERT_TRUE(run("theApp = nil"));
}

// Records what the module hands to the desktop instead of starting a browser.
class LinkRecordingApp : public HalvexApp {
public:
    void openURL(const ph::string& url) override { opened.push_back(url); }
    std::vector<ph::string> opened;
};

// Sends the program's file lookups to a temporary game folder. The file system object is shared by
// the whole process, so the old base directory is put back before the base class tears down;
// otherwise later tests would look in a folder that is gone.
class LinkTest : public gametest::GameScriptFixtureOf<LinkRecordingApp> {
protected:
    void SetUp() override
    {
        GameScriptFixtureOf::SetUp();
        saved = ph::FileSystem::instance().baseDirectory;
        ph::FileSystem::instance().baseDirectory = game.path.string() + "/";
    }
    void TearDown() override
    {
        ph::FileSystem::instance().baseDirectory = saved;
        GameScriptFixtureOf::TearDown();
    }
    gametest::TempDir game;
    ph::string saved;
};

TEST_F(LinkTest, TheFirstLineOfEachLinkFileIsOpened)
{
    ASSERT_TRUE(run("OpenSurveyURL() OpenStrategyGuideURL()"));
    // Nothing may be handed to the desktop when the files are missing, not even an empty address.
    EXPECT_TRUE(app->opened.empty());
    EXPECT_TRUE(logged("file not found demo_link.txt"));

    writeFile(game.path / "demo_link.txt", "https://example.org/survey\r\nsecond line\r\n");
    writeFile(game.path / "data" / "sg_link.txt", "https://example.org/guide");
    ASSERT_TRUE(run("OpenSurveyURL() OpenStrategyGuideURL()"));
    // One file ends its first line with CR LF and the other has no line end at all; in both cases
    // the address must arrive bare. The list holds exactly these two because the first run added
    // nothing.
    EXPECT_EQ(app->opened, (std::vector<ph::string>{"https://example.org/survey", "https://example.org/guide"}));
}

using CreditsTest = GameScriptFixture;

// A script class that records what FillCredits does to it: calls keeps the order, counts the
// totals per method and titles the title texts. last is overwritten by every call, and addSpace
// sets it to nil, so it holds a text only if the final call passed one.
const char* const creditsClass = R"(
    class 'Credits'
    function Credits:__init() self.calls = {} self.counts = {} self.titles = {} end
    function Credits:note(name, arg)
        self.calls[#self.calls + 1] = name
        self.counts[name] = (self.counts[name] or 0) + 1
        if name == 'addTitle' then self.titles[#self.titles + 1] = arg end
        self.last = arg
    end
    function Credits:addImage(file) self:note('addImage', file) self.image = file end
    function Credits:addSpace() self:note('addSpace') end
    function Credits:addTitle(text) self:note('addTitle', text) end
    function Credits:addHeading2(text) self:note('addHeading2', text) end
)";

TEST_F(CreditsTest, FillCreditsCallsTheCreditsMethodsInTheirOrder)
{
    ASSERT_TRUE(run(creditsClass));
    // The expected totals add up to 99 calls: 1 image, 21 spaces, 16 titles and 61 headings. The
    // second result of gsub is the number of replacements, so a single newline proves that the
    // last heading has two lines.
    ASSERT_TRUE(run(R"(
        local c = Credits()
        assert(FillCredits(c) == true)
        assert(c.image == 'data/textures/gui/main_menu/Logo.png' and c.calls[1] == 'addImage')
        assert(c.counts.addImage == 1 and c.counts.addSpace == 21)
        assert(c.counts.addTitle == 16 and c.counts.addHeading2 == 61)
        assert(c.calls[2] == 'addSpace' and c.calls[3] == 'addTitle' and c.calls[4] == 'addHeading2')
        assert(c.titles[1] == 'Executive Producer' and c.titles[6] == 'Concept Artist ')
        assert(c.titles[11] == 'Music & Sound Design' and c.titles[12] == 'QA Lead')
        assert(c.titles[16] == 'Special Thanks')
        -- Three spaces, then the two-line closing notice.
        local n = #c.calls
        assert(c.calls[n] == 'addHeading2' and c.calls[n - 1] == 'addSpace' and c.calls[n - 3] == 'addSpace')
        assert(select(2, string.gsub(c.last, '\n', '')) == 1)
    )"));
}

TEST_F(CreditsTest, FillCreditsStopsAtTheFirstFailingCallAndRefusesPlainValues)
{
    ASSERT_TRUE(run(creditsClass));
    // The plain table does have an addImage method, yet its counter stays 0: it is refused before
    // any call. In the second half addTitle is replaced on the one object and records itself
    // before failing, which gives three calls (image, space, title) and no heading.
    ASSERT_TRUE(run(R"(
        local t = { calls = 0 }
        function t:addImage() self.calls = self.calls + 1 end
        assert(FillCredits(t) == false and t.calls == 0)
        assert(FillCredits(nil) == false and FillCredits(3) == false)

        local c = Credits()
        function c:addTitle(text) self:note('addTitle', text) error('no titles here') end
        assert(FillCredits(c) == false)
        assert(#c.calls == 3 and c.counts.addTitle == 1 and c.counts.addHeading2 == nil)
    )"));
    // FillCredits only returns false to the script, so the log is where the reason can be found.
    EXPECT_TRUE(logged("no titles here"));
}

using ScriptCallTest = GameScriptFixture;

TEST_F(ScriptCallTest, FailingCallsByNameAreReportedWithTheFunctionsName)
{
    ASSERT_TRUE(run("function Broken(app, key) error('broken') end\n"
                    "function Seen(app, key) seenApp = app seenKey = key end"));
    log.clear();
    callScriptFunction(L, "Missing", app);
    EXPECT_TRUE(logged("script call function Missing runtime error"));
    // The key handler's report has the word 'cast' in it, which the plain call's report above does
    // not. The script's own message is logged as well.
    callScriptKeyHandler(L, "Broken", app, 65);
    EXPECT_TRUE(logged("broken"));
    EXPECT_TRUE(logged("script call function Broken cast runtime error"));
    callScriptKeyHandler(L, "Seen", app, 65);
    // Checks the order of the arguments too: application first, key code second.
    EXPECT_EQ(global<HalvexApp*>("seenApp"), app);
    EXPECT_EQ(global<int>("seenKey"), 65);
    assignScriptGlobalBool(L, "FLAG", true);
    EXPECT_TRUE(global<bool>("FLAG"));
    ASSERT_TRUE(run("seenApp = nil"));
}

}  // namespace
