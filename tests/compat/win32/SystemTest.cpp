/*
 * Checks the random numbers, timers, system queries, library loading, message boxes and clipboard
 * of the compatibility layer. Expected values are either fixed numbers or are fetched in the test
 * from Linux itself, through uname, sysinfo, localtime_r and /proc/self/exe. There is no fixture,
 * and the random seed, the clock and the open clipboard belong to the whole process. A test
 * therefore sets the state it needs, and one that takes over the clock or the clipboard gives it
 * back at the end.
 */
#include "compat/win32/TestHooks.h"
#include "compat/win32/crt.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Callers may depend on the exact numbers, so the sequence is fixed and not just its range. The
// values fit state = state * 214013 + 2531011, with bits 16 to 30 handed out: seed 1 gives
// 2745024, and shifted right by 16 bits that is 41.
TEST(CrtRandTest, SequencesOfTheOriginalRuntime) {
    compat_srand(1);
    std::vector<int> one;
    for (int i = 0; i < 6; ++i) one.push_back(compat_rand());
    EXPECT_EQ(one, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724}));
    compat_srand(12345);
    std::vector<int> other;
    for (int i = 0; i < 6; ++i) other.push_back(compat_rand());
    EXPECT_EQ(other, (std::vector<int>{7584, 19164, 25795, 22125, 5828, 23405}));
    // Both ends of the range are allowed. ASSERT stops at the first bad value instead of reporting
    // up to a thousand.
    compat_srand(0);
    for (int i = 0; i < 1000; ++i) {
        const int r = compat_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, COMPAT_RAND_MAX);
    }
}

TEST(TimerTest, ManualClockDrivesTimeAndSleep) {
    compat::win32::test::useManualClock(0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    // Under the manual clock Sleep moves the time forward instead of waiting. 0xFFFFFFF0 plus 0x20
    // is 0x100000010, and the low 32 bits of that are 0x10.
    Sleep(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);  // wraps at 32 bits
    compat::win32::test::advanceClock(5);
    EXPECT_EQ(timeGetTime(), 0x15u);
    compat::win32::test::useRealClock();
    const DWORD a = timeGetTime();
    Sleep(20);
    const DWORD b = timeGetTime();
    // Unsigned subtraction gives the right distance even if the counter wraps between the two
    // readings. The upper limit is wide so that a busy machine does not fail the test.
    EXPECT_GE(b - a, 20u);
    EXPECT_LT(b - a, 5000u);
}

TEST(TimerTest, PeriodsMustBeMatched) {
    EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    // The one open period was closed by the call before, so this one has nothing to match. A
    // period of 0 is refused from the start.
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
}

TEST(SystemInfoTest, ModuleNameIsTheExecutableInWindowsForm) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    char real[MAX_PATH] = {};
    // readlink writes no terminator. One byte less than the buffer, which starts as zeros, keeps
    // the string ended.
    ASSERT_GT(readlink("/proc/self/exe", real, sizeof real - 1), 0);
    std::string expected = real;
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(std::string(path), expected);
    char small[5];
    // With room for 5 the call stores 4 characters and the terminator and returns the buffer size,
    // so the error code is what tells a cut name from a whole one.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), expected.substr(0, 4));
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

TEST(SystemInfoTest, VersionMemoryAndTime) {
    OSVERSIONINFOA v{};
    EXPECT_FALSE(GetVersionExA(&v));  // the size must be set
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    utsname u{};
    uname(&u);
    // Takes the kernel release up to its second dot: for "6.8.0-generic" that dot is at position
    // 3, which leaves "6.8".
    EXPECT_EQ(std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion),
              std::string(u.release).substr(0, std::string(u.release).find('.', std::string(u.release).find('.') + 1)));

    MEMORYSTATUS m{};
    GlobalMemoryStatus(&m);
    struct sysinfo si {};
    sysinfo(&si);
    EXPECT_EQ(m.dwLength, sizeof m);
    // sysinfo counts memory in units of mem_unit bytes, so the total has to be multiplied out.
    // Free memory changes between the two calls and is checked for its limits only.
    EXPECT_EQ(m.dwTotalPhys, static_cast<SIZE_T>(si.totalram) * si.mem_unit);
    EXPECT_GT(m.dwAvailPhys, 0u);
    EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);

    SYSTEMTIME t{};
    const time_t now = time(nullptr);
    GetLocalTime(&t);
    tm local{};
    localtime_r(&now, &local);
    // The C structure counts years from 1900 and months from 0, SYSTEMTIME counts from year 0 and
    // month 1. Day and hour are checked by range, since the time moves on between the two
    // readings.
    EXPECT_EQ(t.wYear, local.tm_year + 1900);
    EXPECT_EQ(t.wMonth, local.tm_mon + 1);
    EXPECT_GE(t.wDay, 1);
    EXPECT_LE(t.wHour, 23);
}

TEST(LibraryTest, KernelGivesPowerStatusAndSoundLibraryIsAbsent) {
    HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
    ASSERT_NE(kernel, nullptr);
    using PowerFn = BOOL (*)(LPSYSTEM_POWER_STATUS);
    // The step through void (*)() is the form that compilers accept without a warning about
    // casting between unlike function types.
    auto fn = reinterpret_cast<PowerFn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetSystemPowerStatus")));
    ASSERT_NE(fn, nullptr);
    SYSTEM_POWER_STATUS s{};
    ASSERT_TRUE(fn(&s));
    EXPECT_TRUE(s.ACLineStatus == AC_LINE_OFFLINE || s.ACLineStatus == AC_LINE_ONLINE || s.ACLineStatus == AC_LINE_UNKNOWN);
    EXPECT_TRUE(s.BatteryLifePercent <= 100 || s.BatteryLifePercent == BATTERY_PERCENTAGE_UNKNOWN);
    // The handle does not give access to the whole system library: a function it does not offer
    // comes back as null, so callers must test the pointer.
    EXPECT_EQ(GetProcAddress(kernel, "CreateFileA"), nullptr);
    EXPECT_TRUE(FreeLibrary(kernel));
    // One load allows one free; after that the handle is no longer valid.
    EXPECT_FALSE(FreeLibrary(kernel));
    EXPECT_EQ(LoadLibraryA("bass.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(nullptr, "GetSystemPowerStatus"), nullptr);
}

TEST(MessageBoxTest, HeadlessWritesToStandardErrorAndReturnsAtOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Some files are corrupt.", "Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "Warning!", MB_ICONWARNING), IDOK);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Some files are corrupt."), std::string::npos);
    EXPECT_NE(err.find("Warning!: text"), std::string::npos);
    // A question needs an answer that nobody can give here, so the result is 0 and not one of the
    // buttons.
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x4 /* MB_YESNO */), 0);
}

TEST(ClipboardTest, TextComesAsUtf8) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // already open
    ASSERT_EQ(SDL_SetClipboardText("print(\"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80\")"), 0);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(13));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    const char* text = static_cast<const char*>(GlobalLock(h));
    ASSERT_NE(text, nullptr);
    // The text mixes characters of one, two and three bytes and must come back byte for byte, with
    // no conversion to a Windows code page. It is copied into a string while the handle is still
    // locked.
    EXPECT_EQ(std::string(text), "print(\"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80\")");
    GlobalUnlock(h);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    // Data can be fetched only between opening and closing the clipboard, even though the text is
    // still there.
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

}  // namespace
