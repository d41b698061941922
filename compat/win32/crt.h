// The C runtime's pseudo-random numbers as the original platform had them: 15-bit results
// (0 to 32767) from the linear congruential generator seed = seed * 214013 + 2531011, the
// result being bits 16-30 of the new seed. The initial seed is 1. glibc's rand() differs, and
// replacing it would change every library's numbers, hence the own names.
#pragma once

#define COMPAT_RAND_MAX 0x7FFF

int compat_rand();
void compat_srand(unsigned seed);
