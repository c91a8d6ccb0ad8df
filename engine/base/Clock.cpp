/*
 * Answers every reading from one of two sources, chosen by g_virtual: the system clock or a
 * microsecond counter that the advance methods move. Both values are atomic, so other threads may
 * read the time while it moves.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualUs{0};
}  // namespace

int64_t Clock::nowUs() {
    if (g_virtual.load(std::memory_order_acquire)) return g_virtualUs.load(std::memory_order_acquire);
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Drops the fraction, which the counter keeps: three steps of 16667 microseconds read as 50 ms,
// not 48.
int64_t Clock::nowMs() { return nowUs() / 1000; }

void Clock::useRealTime() { g_virtual.store(false, std::memory_order_release); }

void Clock::useVirtualTime(int64_t startMs) {
    // The start time is stored before the flag, so a thread that sees virtual time on also sees
    // its start.
    g_virtualUs.store(startMs * 1000, std::memory_order_release);
    g_virtual.store(true, std::memory_order_release);
}

bool Clock::isVirtual() { return g_virtual.load(std::memory_order_acquire); }

void Clock::advance(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!isVirtual() || !(seconds > 0)) return;
    g_virtualUs.fetch_add(static_cast<int64_t>(std::llround(seconds * 1e6)), std::memory_order_acq_rel);
}

void Clock::advanceMs(int64_t ms) {
    if (!isVirtual() || ms <= 0) return;
    g_virtualUs.fetch_add(ms * 1000, std::memory_order_acq_rel);
}

}  // namespace engine
