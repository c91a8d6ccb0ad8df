#pragma once
// Waiting from a test for real background threads (the texture loader, the preloader's workers).
//
// Every such wait shares one allowance, kThreadStallLimit, counted from the threads' last step of
// progress rather than from the start: a slow or sanitized machine, which keeps making progress,
// is never cut short, while a stuck thread (a lost wake-up, a request that never completes) fails
// the test within that allowance instead of at the test runner's timeout.
#include <chrono>
#include <functional>
#include <vector>

namespace testing_support {

inline constexpr std::chrono::seconds kThreadStallLimit{10};

// A snapshot of what the threads have done so far: numbers that change whenever one of them takes
// a step (results handed back, events posted, loads still pending).
using ThreadProgress = std::function<std::vector<long long>()>;

// Runs `step` (when given) and lets the other threads run, over and over, until done() holds.
// False once progress() has stayed the same for kThreadStallLimit.
bool waitUntil(const std::function<bool()>& done, const ThreadProgress& progress,
               const std::function<void()>& step = {});
// waitUntil with one 1/60 s frame as the step.
bool stepFramesUntil(const std::function<bool()>& done, const ThreadProgress& progress);

}  // namespace testing_support
