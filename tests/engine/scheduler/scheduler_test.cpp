/*
 * Drives a Scheduler by hand: each test creates its own, registers timers or per-frame updates,
 * and advances time only through calls to update. Shared logs and counters then show what ran, how
 * often and in what order. The addresses of plain local variables often serve as targets, since a
 * callable timer is found again by its target and its key string. Several tests change the
 * schedule from inside a running callback, where a change must neither disturb the current tick
 * nor get lost.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/scheduler/Scheduler.h"

using namespace engine;

namespace {
constexpr float kDt = 1.0f / 60.0f;

// Writes its id to a log shared with others, so the order of the entries is the order of the
// calls. It has no base class: scheduleUpdate needs only an update(float) method.
struct Updatable {
    std::vector<std::string>* log;
    std::string id;
    void update(float) { log->push_back(id); }
};

// Serves the selector form of schedule, which takes a member function and its object in place of a
// callable and a key.
struct Target : Ref {
    int ticks = 0;
    void tick(float) { ++ticks; }
};
}  // namespace

TEST(Scheduler, IntervalRepeatAndDelayCountFrameTime) {
    Scheduler s;
    int a = 0, b = 0, c = 0;
    int key = 0;
    // Every 0.1 s, 2 repeats (3 runs), after a 0.49 s delay.
    s.schedule([&](float) { ++a; }, &key, 0.1f, 2, 0.49f, false, "a");
    // This shorter overload has no repeat count or delay: the timer runs until it is unscheduled.
    s.schedule([&](float) { ++b; }, &key, 0.0f, false, "b");  // every frame
    s.schedule([&](float) { ++c; }, &key, 0.0f, 0, 0.25f, false, "once");
    // 29 frames make 29 / 60 = 0.483 s, just short of the 0.49 s delay but well past 0.25 s. An
    // interval of 0 runs once per update, the first one included, hence 29 runs of b.
    for (int i = 0; i < 29; ++i) s.update(kDt);  // 0.483 s
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(b, 29);
    s.update(kDt);  // 0.5 s: past the delay, the first run
    EXPECT_EQ(a, 1);
    // Another second has room for far more than two intervals of 0.1 s, so it is the repeat limit
    // that stops a at 3. A timer that has used up its runs removes itself, while b stays.
    for (int i = 0; i < 60; ++i) s.update(kDt);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(s.isScheduled("a", &key));
    EXPECT_TRUE(s.isScheduled("b", &key));
}

TEST(Scheduler, UpdatesRunByPriorityThenArrival) {
    Scheduler s;
    std::vector<std::string> log;
    Updatable late{&log, "late"}, early{&log, "early"}, tie1{&log, "tie1"}, tie2{&log, "tie2"};
    // Added out of order on purpose: lower priorities run first, and the two at 0 keep the order
    // in which they were added.
    s.scheduleUpdate(&late, 10, false);
    s.scheduleUpdate(&tie1, 0, false);
    s.scheduleUpdate(&early, -5, false);
    s.scheduleUpdate(&tie2, 0, false);
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "tie1", "tie2", "late"}));
}

TEST(Scheduler, ReentrantScheduleAndUnscheduleFromCallbacks) {
    Scheduler s;
    int owner = 0, other = 0;
    std::vector<std::string> log;
    // The callback goes on using its captures after unscheduling itself, so the scheduler has to
    // keep the callable alive until the call returns.
    s.schedule([&](float) {
        log.push_back("first");
        s.unschedule("first", &owner);    // itself
        s.unschedule("second", &owner);   // a sibling not yet run this tick
        s.schedule([&](float) { log.push_back("added"); }, &other, 0, false, "added");
        s.unscheduleAllForTarget(&other);  // drops what it just added
        s.schedule([&](float) { log.push_back("late"); }, &owner, 0, false, "late");
    }, &owner, 0, false, "first");
    s.schedule([&](float) { log.push_back("second"); }, &owner, 0, false, "second");
    // The first tick logs only "first"; the second logs only "late". Had "late" also run in the
    // tick that added it, it would appear twice.
    s.update(kDt);
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(Scheduler, UpdateAddedOrRemovedDuringATickIsSafe) {
    Scheduler s;
    std::vector<std::string> log;
    Updatable a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    // Changes the update list from within the walk over it: one entry goes in ahead of the current
    // one and one that has not had its turn is taken out.
    struct Adder {
        Scheduler* s;
        Updatable* add;
        Updatable* remove;
        std::vector<std::string>* log;
        void update(float) {
            log->push_back("adder");
            s->scheduleUpdate(add, -100, false);  // sorts before us: must wait a tick, not rerun us
            s->unscheduleUpdate(remove);
        }
    } adder{&s, &a, &b, &log};
    s.scheduleUpdate(&adder, 0, false);
    s.scheduleUpdate(&b, 1, false);
    s.scheduleUpdate(&c, 2, false);
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "c"}));
    log.clear();
    // The adder repeats both requests in this tick, with a already scheduled and b already gone,
    // and neither adds an extra call.
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "adder", "c"}));
}

TEST(Scheduler, ATargetDroppedDuringATickStartsAfreshWhenItsAddressIsReused) {
    Scheduler s;
    int owner = 0, reused = 0;
    int oldRuns = 0, newRuns = 0;
    std::vector<std::string> log;
    // Scheduled before the driver, so it gets its one run in the first tick before the driver
    // drops it.
    s.schedule([&](float) { ++oldRuns; }, &reused, 0, false, "old");
    s.schedule([&](float) {
        // As when an object dies and a new one, not yet running, takes its address.
        s.unscheduleAllForTarget(&reused);
        // Scheduled as paused, while the entry just dropped for the same address was running. The
        // new timer must follow its own flag and not inherit the old state.
        s.schedule([&](float) { ++newRuns; }, &reused, 0, true, "new");
        // Without this the driver would drop and schedule the timer again in every tick.
        s.unschedule("driver", &owner);
    }, &owner, 0, false, "driver");
    for (int i = 0; i < 3; ++i) s.update(kDt);
    EXPECT_EQ(oldRuns, 1);
    EXPECT_EQ(newRuns, 0);
    EXPECT_TRUE(s.isTargetPaused(&reused));
    s.resumeTarget(&reused);
    s.update(kDt);
    EXPECT_EQ(newRuns, 1);

    // unscheduleAll inside a tick also drops the updates that tick added.
    Updatable u{&log, "u"};
    s.schedule([&](float) {
        s.scheduleUpdate(&u, 0, false);
        s.unscheduleAll();
    }, &owner, 0, false, "wipe");
    // The first tick runs the wipe; the second would run u if its update had outlived it.
    s.update(kDt);
    s.update(kDt);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(s.isUpdateScheduled(&u));
}

TEST(Scheduler, PauseResumeAndSelectors) {
    Scheduler s;
    Target t;
    s.schedule(schedule_selector(Target::tick), &t, 0, false);
    s.update(kDt);
    // Of the three updates up to the check, the middle one falls in the pause, which leaves 2
    // ticks.
    s.pauseTarget(&t);
    EXPECT_TRUE(s.isTargetPaused(&t));
    s.update(kDt);
    s.resumeTarget(&t);
    s.update(kDt);
    EXPECT_EQ(t.ticks, 2);
    EXPECT_TRUE(s.isScheduled(schedule_selector(Target::tick), &t));
    s.unschedule(schedule_selector(Target::tick), &t);
    s.update(kDt);
    EXPECT_EQ(t.ticks, 2);
}

TEST(Scheduler, AResumedTargetFiresInTheOrderItWasFirstScheduled) {
    Scheduler s;
    std::vector<std::string> log;
    int a = 0, b = 0, c = 0;
    s.schedule([&](float) { log.push_back("a"); }, &a, 0, false, "t");
    s.schedule([&](float) { log.push_back("b"); }, &b, 0, false, "t");
    s.schedule([&](float) { log.push_back("c"); }, &c, 0, false, "t");
    s.pauseTarget(&b);
    s.pauseTarget(&a);
    s.update(kDt);
    // Resumed in the reverse of their scheduling order, yet a still runs before b: a pause keeps a
    // target's place. The first "c" in the log comes from the tick in which the other two were
    // paused.
    s.resumeTarget(&b);
    s.resumeTarget(&a);
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "c"}));
}

TEST(Scheduler, RescheduleKeepsTheTimerAndChangesItsInterval) {
    Scheduler s;
    int key = 0, runs = 0;
    s.schedule([&](float) { ++runs; }, &key, 1.0f, false, "k");
    s.schedule([&](float) { runs += 100; }, &key, 0.5f, false, "k");
    // 30 frames make 0.5 s, one run at the new interval. The result tells the cases apart: 0 would
    // mean the old interval still holds, 100 that the second callable took over, and 101 that both
    // ran.
    for (int i = 0; i < 30; ++i) s.update(kDt);
    EXPECT_EQ(runs, 1);
}

TEST(Scheduler, ALongFrameRunsATimerOncePerWholeIntervalAndDelayedCallsGetTheFrameDelta) {
    Scheduler s;
    int key = 0;
    std::vector<float> deltas;
    long long forever = 0;
    int limited = 0;
    s.schedule([&](float dt) { deltas.push_back(dt); }, &key, 0.0f, 0, 0.5f, false, "once");
    s.schedule([&](float) { ++limited; }, &key, 0.25f, 3, 0.0f, false, "limited");  // four runs
    // After 0.3 s the limited timer has run once with 0.05 s left over; after 0.6 s it has run
    // twice. The delayed call falls due in the second frame, as 0.6 passes 0.5.
    s.update(0.3f);
    s.update(0.3f);
    EXPECT_EQ(deltas, (std::vector<float>{0.3f})) << "a delayed call gets the delta of its frame, not its delay";
    EXPECT_EQ(limited, 2);
    // At 2^24 s a float can no longer count 0.5 s steps; each whole interval still runs once.
    s.schedule([&](float) { ++forever; }, &key, 0.5f, false, "forever");
    // 16777216 / 0.5 = 33554432 runs within one update. The limited timer has only two of its four
    // runs left and stops there, however long the frame.
    s.update(16777216.0f);
    EXPECT_EQ(forever, 33554432);
    EXPECT_EQ(limited, 4);
    // 0.3 s alone is too short for a run; the two frames together make 0.6 s, which gives one more
    // and leaves 0.1 s.
    s.update(0.3f);
    s.update(0.3f);
    EXPECT_EQ(forever, 33554433) << "the part of an interval left over counts towards the next run";
}

TEST(Scheduler, UnscheduleAllKeepsTheSystemUpdates) {
    Scheduler s;
    std::vector<std::string> log;
    Updatable engineUpdate{&log, "system"}, game{&log, "game"};
    int key = 0;
    s.scheduleUpdate(&engineUpdate, Scheduler::PRIORITY_SYSTEM, false);
    s.scheduleUpdate(&game, 0, false);
    s.schedule([&](float) { log.push_back("timer"); }, &key, 0, false, "t");
    // Removes the timer and the update at priority 0, but spares the one at PRIORITY_SYSTEM.
    s.unscheduleAll();
    s.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"system"}));
    EXPECT_TRUE(s.isUpdateScheduled(&engineUpdate));
    EXPECT_FALSE(s.isUpdateScheduled(&game));
}

TEST(SchedulerThread, FunctionsPostedFromOtherThreadsRunOnTheNextTick) {
    Scheduler s;
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                // A plain int is enough for ran: the posting threads only queue the function, and
                // the increments happen inside update on the test's own thread.
                s.performFunctionInMainThread([&] { ++ran; });
                ++posted;
            }
        });
    // Joining first means that all 4 x 100 functions are queued before the tick, so a single
    // update has to run the full 400.
    for (auto& th : threads) th.join();
    s.update(kDt);
    EXPECT_EQ(ran, 400);
}
