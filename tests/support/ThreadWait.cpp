/*
 * Polls a condition while sampling a progress snapshot, and gives up once that snapshot has stood
 * still too long.
 */
#include "support/ThreadWait.h"

#include <thread>

#include "support/EngineFixture.h"

namespace testing_support {

bool waitUntil(const std::function<bool()>& done, const ThreadProgress& progress, const std::function<void()>& step) {
    using Clock = std::chrono::steady_clock;
    std::vector<long long> last = progress();
    Clock::time_point lastChange = Clock::now();
    while (!done()) {
        if (step) step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::vector<long long> now = progress();
        if (now != last) {
            last = std::move(now);
            // A change restarts the stall clock, so total waiting time has no limit.
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange > kThreadStallLimit) {
            // One last check, since done() may have turned true after the loop tested it.
            return done();
        }
    }
    return true;
}

bool stepFramesUntil(const std::function<bool()>& done, const ThreadProgress& progress) {
    return waitUntil(done, progress, [] { stepFrames(1); });
}

}  // namespace testing_support
