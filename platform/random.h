// The process's one pseudo-random generator, shared by every scripter and library routine that
// draws random numbers.
#pragma once

#include <cstdint>

namespace dral {

// A float uniformly drawn from [0, 1).
double RandomFloat();
// An integer from 0 to range - 1; 0 when range is 0 or less.
std::int32_t RandomInt(std::int32_t range);
// An integer from 0 to range - 1 for 64-bit ranges; 0 when range is 0 or less.
std::int64_t RandomInt64(std::int64_t range);
// Restarts the sequence from `seed` (tests pin the sequence with it).
void RandomSeed(std::uint64_t seed);

}  // namespace dral
