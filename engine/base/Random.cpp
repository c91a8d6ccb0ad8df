/*
 * Produces pseudo-random numbers from one 48-bit state shared by all callers, so a given seed and
 * order of calls repeats the same sequence. Each draw advances the state through step() once.
 */
#include "engine/base/Random.h"

namespace engine {
namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
uint64_t g_state = 0;  // an unseeded glibc generator starts from zero too

uint64_t step() {
    g_state = (kMultiplier * g_state + kIncrement) & kMask;
    return g_state;
}
}  // namespace

void Random::seed(long seedValue) {
    g_state = ((static_cast<uint64_t>(static_cast<uint32_t>(seedValue)) << 16) | 0x330EULL) & kMask;
}

// Keeps the upper 31 of the 48 bits, so the result is never negative.
long Random::next31() { return static_cast<long>(step() >> 17); }

double Random::nextDouble() { return static_cast<double>(step()) / static_cast<double>(1ULL << 48); }

int Random::range(int minInclusive, int maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Computed in 64 bits because the full int range would overflow an int. For range(1, 6) the
    // span is 6, and a draw of 8 gives 1 + 2 = 3.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - minInclusive) + 1;
    return static_cast<int>(minInclusive + static_cast<int64_t>(static_cast<uint64_t>(next31()) % span));
}

float Random::range(float minInclusive, float maxExclusive) {
    return minInclusive + static_cast<float>(nextDouble()) * (maxExclusive - minInclusive);
}

float Random::minus1To1() { return static_cast<float>(nextDouble() * 2.0 - 1.0); }

}  // namespace engine
