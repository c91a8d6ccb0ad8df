#pragma once
// The random source the game and the engine share: the 48-bit linear congruential generator of
// srand48/lrand48/drand48, bit for bit, so seeded runs repeat. Main thread.
#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(long seedValue);             // srand48
    static long next31();                         // lrand48: [0, 2^31)
    static double nextDouble();                   // drand48: [0, 1)
    static int range(int minInclusive, int maxInclusive);
    static float range(float minInclusive, float maxExclusive);
    static float minus1To1();                     // [-1, 1)
};

inline float rand_0_1() { return static_cast<float>(Random::nextDouble()); }
inline float rand_minus1_1() { return Random::minus1To1(); }

}  // namespace engine
