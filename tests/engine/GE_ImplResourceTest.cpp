/*
 * Checks the engine's random numbers, path building, whole-file loading and INI access, without
 * opening a window or a device. Each test holds the engine through its own EngineRef and sets the
 * states it depends on, such as the base directory or the INI path, before the calls that use
 * them. The file tests write their input into a TempFolder, so they need no game data.
 */
#include "engine/GE_Impl.h"

#include "EngineTestSupport.h"
#include "compat/win32/TestHooks.h"
#include "compat/win32/crt.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

using enginetest::EngineRef;
using enginetest::TempFolder;

TEST(EngineRandom, KnownSequenceAndRanges)
{
    EngineRef engine;
    engine->Random_SetSeed(1);
    // One step from seed 1 gives 2745024, and 2745024 >> 16 is 41; the expected float is that
    // value over 65535.
    EXPECT_FLOAT_EQ(engine->Random_NextFloat(0, 1), 41.0f / 65535.0f);
    for (float a : {0.0f, -3.5f, 7.25f})
        EXPECT_EQ(engine->Random_NextFloat(a, a), a);
    for (int i = 0; i < 1000; ++i) {
        float f = engine->Random_NextFloat(-2, 2);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
        int n = engine->Random_NextInt(3, 5);
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 5);
    }

    // seed = 1 * 214013 + 2531011 = 2745024; (2745024 ^ (2745024 >> 15)) mod 10 = 7.
    engine->Random_SetSeed(1);
    EXPECT_EQ(engine->Random_NextInt(0, 9), static_cast<int>((2745024u ^ (2745024u >> 15)) % 10u));

    // Empty, inverted and full ranges never divide by zero.
    EXPECT_EQ(engine->Random_NextInt(4, 4), 4);
    // With max - min + 1 as the divisor, 5 and 4 would give 0, and the full int range would wrap
    // to 0 in 32 bits. An inverted range answers its first argument; for the full range the call
    // only has to return.
    EXPECT_EQ(engine->Random_NextInt(5, 4), 5);
    EXPECT_EQ(engine->Random_NextInt(INT_MAX, INT_MIN), INT_MAX);
    engine->Random_NextInt(INT_MIN, INT_MAX);
}

TEST(EngineRandom, SeedZeroUsesTheClockAndSeedsTheRuntime)
{
    EngineRef engine;
    // The manual clock stands still, so both zero seeds read the same time and must repeat both
    // the engine's sequence and that of compat_rand.
    compat::win32::test::useManualClock(123456);
    engine->Random_SetSeed(0);
    float first = engine->Random_NextFloat(0, 100);
    int firstRand = compat_rand();
    engine->Random_SetSeed(0);  // the same millisecond
    EXPECT_EQ(engine->Random_NextFloat(0, 100), first);
    EXPECT_EQ(compat_rand(), firstRand);
    compat::win32::test::useRealClock();
}

TEST(EnginePaths, BuildPathKeepsSlashesAndAbsoluteNames)
{
    EngineRef engine;
    engine->System_SetStringState(GE_StringState::BaseDirectory, "/opt/game/");
    struct Case {
        const char* name;
        const char* expected;
    };
    // Relative names get the base directory in front and backslashes become slashes. A leading
    // slash of either kind, or a drive letter, marks a name as absolute and keeps the base
    // directory out.
    for (const Case& c : {Case{"data/a.b", "/opt/game/data/a.b"}, Case{"data\\sub\\c.d", "/opt/game/data/sub/c.d"},
                          Case{"/tmp/b", "/tmp/b"}, Case{"\\tmp\\c", "/tmp/c"}, Case{"C:/tmp/b", "C:/tmp/b"}})
        EXPECT_STREQ(engine->Resource_BuildPath(c.name), c.expected) << c.name;
    EXPECT_STREQ(engine->Resource_BuildPath(nullptr), "/opt/game/");

    // An over-long path is refused, not cut.
    const std::string longName(400, 'a');
    EXPECT_STREQ(engine->Resource_BuildPath(longName.c_str()), "");
    EXPECT_NE(std::string(engine->System_GetErrorText()).find("too long"), std::string::npos);
}

TEST(EngineResources, LoadFileReadsWholeFilesAndReportsFailures)
{
    EngineRef engine;
    TempFolder folder;
    // The explicit length keeps the bytes after the embedded zero; a plain C string would end at
    // "ab" and hide a loader that stops there.
    folder.write("data.bin", std::string("ab\0cd", 5));
    engine->System_SetStringState(GE_StringState::BaseDirectory, (folder.path + "/").c_str());

    unsigned size = 0;
    void* data = engine->Resource_LoadFile("DATA.BIN", &size);  // content names ignore case
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 5), std::string("ab\0cd", 5));
    engine->Resource_FreeFile(data);
    engine->Resource_FreeFile(nullptr);

    EXPECT_EQ(engine->Resource_LoadFile("missing.bin"), nullptr);
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load resource: missing.bin");
    // A directory exists under the name but isn't a file, so loading it must fail just like a
    // missing name.
    mkdir(folder.file("folder").c_str(), 0700);
    EXPECT_EQ(engine->Resource_LoadFile("folder"), nullptr);
    EXPECT_FALSE(engine->Resource_AddArchive("pack.zip"));
}

TEST(EngineIni, ReadsAndWritesThroughTheProfileFunctions)
{
    EngineRef engine;
    TempFolder folder;
    // Without an INI path everything answers the default.
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Windowed", 7), 7);
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Language", "en"), "en");
    engine->Ini_WriteInt("SYSTEM", "Windowed", 1);

    std::string path = folder.write("app.ini", "[SYSTEM]\nEmpty=\nText=abc\nNumber=42\nName=Halvex\nOther=second\n");
    engine->System_SetStringState(GE_StringState::IniPath, path.c_str());
    struct Case {
        const char* key;
        int expected;
    };
    // A key that is present but empty answers the default, as a missing one does, while text that
    // isn't a number reads as 0.
    for (const Case& c : {Case{"Empty", 5}, Case{"Text", 0}, Case{"Number", 42}, Case{"Missing", 5}})
        EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", c.key, 5), c.expected) << c.key;

    engine->Ini_WriteInt("SYSTEM", "Windowed", 1);
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Windowed", 0), 1);
    engine->Ini_WriteFloat("SYSTEM", "Gamma", 1.5f);
    EXPECT_FLOAT_EQ(engine->Ini_ReadFloat("SYSTEM", "Gamma", 0), 1.5f);

    // One result buffer: the first pointer shows the second value.
    const char* first = engine->Ini_ReadString("SYSTEM", "Name", "");
    // This check has to come before the next read, which overwrites the text behind the same
    // pointer.
    EXPECT_STREQ(first, "Halvex");
    const char* second = engine->Ini_ReadString("SYSTEM", "Other", "");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "second");
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Nothing", "fallback"), "fallback");
}

}  // namespace
