#include "compat/win32/crt.h"

namespace {
// Each thread has its own sequence, starting from seed 1, as in the original C runtime.
thread_local unsigned int randSeed = 1;
}  // namespace

int compat_rand() {
    randSeed = randSeed * 214013u + 2531011u;
    return static_cast<int>((randSeed >> 16) & 0x7FFF);
}

void compat_srand(unsigned seed) { randSeed = seed; }
