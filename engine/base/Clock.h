#pragma once
// The one clock every wall-clock reading of the game and engine goes through.
// Real: the system's wall clock. Virtual: starts at a chosen time and moves only when the frame
// loop advances it by each frame's dt, so taps, double clicks and timers are testable.
#include <cstdint>

namespace engine {

class Clock {
public:
    // Wall-clock milliseconds since the Unix epoch.
    static int64_t nowMs();
    // The same in microseconds.
    static int64_t nowUs();

    static void useRealTime();
    // Switches to virtual time starting at startMs (epoch milliseconds).
    static void useVirtualTime(int64_t startMs = 1767225600000);  // 2026-01-01 00:00 UTC
    static bool isVirtual();
    // Moves virtual time forward; ignored when the clock is real.
    static void advance(double seconds);
    static void advanceMs(int64_t ms);
};

}  // namespace engine
