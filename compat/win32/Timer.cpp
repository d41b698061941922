// The multimedia timer and Sleep, with the settable clock that tests use instead of real time.
#include "compat/win32/TestHooks.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <time.h>

namespace {

std::atomic<bool> manualClock{false};
std::atomic<DWORD> manualNow{0};

std::mutex periodMutex;
std::map<UINT, int>& periods() {
    static std::map<UINT, int> p;
    return p;
}

}  // namespace

namespace compat::win32::test {
void useManualClock(DWORD startMs) {
    manualNow = startMs;
    manualClock = true;
}
void setClock(DWORD ms) { manualNow = ms; }
void advanceClock(DWORD ms) { manualNow += ms; }
void useRealClock() { manualClock = false; }
bool manualClockInUse() { return manualClock; }
}  // namespace compat::win32::test

DWORD timeGetTime() {
    if (manualClock) return manualNow;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps at 2^32 ms, as the Windows clock does
}

// The POSIX clock already has millisecond resolution; the periods are only counted, so that an
// unmatched end is refused as Windows refuses it.
MMRESULT timeBeginPeriod(UINT period) {
    if (period == 0) return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> lock(periodMutex);
    ++periods()[period];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
    std::lock_guard<std::mutex> lock(periodMutex);
    auto it = periods().find(period);
    if (period == 0 || it == periods().end() || it->second == 0) return TIMERR_NOCANDO;
    --it->second;
    return TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds) {
    if (manualClock) {
        manualNow += milliseconds;
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
