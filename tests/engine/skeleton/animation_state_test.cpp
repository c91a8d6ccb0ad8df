/*
 * Plays small animations from an inline JSON skeleton through an AnimationState, then checks which
 * notifications come out and what pose the bones are left in. Time moves in frames of 0.25 s
 * unless a test passes another step, and the state-wide listener turns each notification into a
 * text line stamped with the frame number, so comparing the log checks order as well as content. A
 * quarter second is exact in binary and the animations last 0, 0.5 or 1 s, so times add up without
 * rounding. Requests made between steps are logged under the last frame stepped, or 0 before the
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SkeletonTestUtil.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "support/LogCapture.h"

using namespace engine::skeleton;
using skeleton_test::readInline;

namespace {

// The poses are chosen so that a result shows who wrote it: "idle" holds a at 10 degrees while
// "wave" turns it to 90, and "left" and "right" hold x at 0 and 100, so x during a fade reads as
// the mix in percent. The lone rotate key of "beats" at 1 s makes a pass last 1 s, past its last
// event. The first event key gives no int and falls back to 3.
const char* kJson = R"({
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root" }, { "name": "b", "parent": "root" } ],
  "events": { "ev": { "int": 3 } },
  "animations": {
    "idle": { "bones": { "a": { "rotate": [ { "time": 0, "angle": 10 }, { "time": 1, "angle": 10 } ] } } },
    "wave": { "bones": { "a": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 0.5, "angle": 90 } ] } } },
    "left": { "bones": { "a": { "translate": [ { "time": 0, "x": 0 }, { "time": 1, "x": 0 } ] } } },
    "right": { "bones": { "a": { "translate": [ { "time": 0, "x": 100 }, { "time": 1, "x": 100 } ] } } },
    "short": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 0.5, "angle": 45 } ] } } },
    "beats": { "bones": { "b": { "rotate": [ { "time": 1, "angle": 0 } ] } },
               "events": [ { "time": 0, "name": "ev" }, { "time": 0.5, "name": "ev", "int": 5 },
                           { "time": 0.75, "name": "ev", "int": 6 } ] },
    "empty": {}
  }
})";

const char* typeName(EventType type) {
    switch (type) {
        case EventType::Start: return "start";
        case EventType::Interrupt: return "interrupt";
        case EventType::End: return "end";
        case EventType::Complete: return "complete";
        case EventType::Dispose: return "dispose";
        case EventType::Event: return "event";
    }
    // Reached only by a value outside the cases above. The switch has no default label, so
    // compilers that check enum switches can point out an enumerator added later.
    return "?";
}

// Holds a fresh skeleton, animation state and log for a test. The tests drive it with step() and
// read it back through logged(), currentName() and bone().
class SkeletonAnimationState : public ::testing::Test {
protected:
    void SetUp() override {
        loaded = readInline(kJson);
        ASSERT_TRUE(loaded.data) << loaded.error;
        skeleton = std::make_unique<Skeleton>(*loaded.data);
        state = std::make_unique<AnimationState>(*loaded.data);
        state->setListener([this](int track, EventType type, const Event* event, int loops) {
            // The line is logged before the test's hook runs, so whatever the hook causes appears
            // after its trigger in the log.
            log.push_back(describe("", track, type, event, loops));
            if (onNotification) onNotification(track, type, loops);
        });
    }

    // Starts over within one test. State and skeleton go first because both were built from the
    // data that SetUp() replaces, and the log is cleared after them so that nothing written during
    // their destruction remains. Animation pointers taken before the call must be looked up again.
    // The hook in onNotification stays set.
    void reset() {
        state.reset();
        skeleton.reset();
        log.clear();
        frame = 0;
        SetUp();
    }

    // Builds for example "2:0:event:5" or "4:0:complete:1"; other types have no detail. The event
    // is dereferenced only for EventType::Event.
    std::string describe(const std::string& who, int track, EventType type, const Event* event, int loops) const {
        std::string line = who + std::to_string(frame) + ":" + std::to_string(track) + ":" + typeName(type);
        if (type == EventType::Complete) line += ":" + std::to_string(loops);
        if (type == EventType::Event) line += ":" + std::to_string(event->intValue);
        return line;
    }

    // Notifications of the state-wide listener, as frame:track:type[:detail], kept when they
    // contain `filter`.
    std::vector<std::string> logged(const std::string& filter = "") const {
        // The filter is a plain substring, so it can match more than intended: ":0:e" takes both
        // "event" and "end" of track 0, and "2:" would also take frame 12. An empty filter keeps
        // all lines.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.find(filter) != std::string::npos) out.push_back(line);
        return out;
    }

    void step(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so the first step logs as frame 1. World transforms come
            // last because they are derived from the pose that apply() has just written.
            ++frame;
            state->update(dt);
            state->apply(*skeleton);
            skeleton->updateWorldTransform();
        }
    }

    std::string currentName(int track) const {
        TrackEntry* entry = state->getCurrent(track);
        return entry ? entry->getAnimation()->getName() : "";
    }

    // The name must be one of the bones in kJson, as the result is dereferenced unchecked.
    Bone& bone(const char* name) { return *skeleton->findBone(name); }

    // Declared before skeleton and state so that it is destroyed after them; both are built from
    // its data.
    skeleton_test::Loaded loaded;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;
    std::function<void(int, EventType, int)> onNotification;
    int frame = 0;
};

}  // namespace

TEST_F(SkeletonAnimationState, CompleteIsReportedOnEveryLoopPassWithTheLoopCount) {
    TrackEntry* idle = state->setAnimation(0, "idle", true);
    std::vector<std::string> entryLog;
    idle->setListener([&](int track, EventType type, const Event* e, int loops) {
        entryLog.push_back(describe("entry ", track, type, e, loops));
        // Also written to the shared log, to show that an entry's own listener is called before
        // the state-wide one.
        log.push_back(describe("entry ", track, type, e, loops));
    });
    TrackEntry* once = state->setAnimation(1, "short", false);
    // 13 frames are 3.25 s: "idle" passes its 1 s end at frames 4, 8 and 12, and "short" reaches
    // 0.5 s at frame 2.
    step(13);
    EXPECT_EQ(logged("complete"), (std::vector<std::string>{"2:1:complete:1", "entry 4:0:complete:1", "4:0:complete:1",
                                                             "entry 8:0:complete:2", "8:0:complete:2",
                                                             "entry 12:0:complete:3", "12:0:complete:3"}));
    EXPECT_EQ(entryLog.size(), 3u);  // the entry listener hears only its own entry
    // The one-shot stays current after it has finished.
    EXPECT_EQ(state->getCurrent(1), once);
    EXPECT_TRUE(once->isComplete());
    EXPECT_TRUE(idle->isComplete());
    // The time of a looping entry keeps growing; it is not wrapped to the pass.
    EXPECT_FLOAT_EQ(idle->getTime(), 3.25f);
    EXPECT_EQ(logged("end"), std::vector<std::string>{});
}

TEST_F(SkeletonAnimationState, ListenerMaySetANewAnimationOnItsOwnTrack) {
    onNotification = [this](int track, EventType type, int) {
        // The name check keeps later completions of the looping "idle" from restarting it.
        if (track == 0 && type == EventType::Complete && currentName(0) == "short") state->setAnimation(0, "idle", true);
    };
    state->setAnimation(0, "short", false);
    step(3);
    EXPECT_EQ(logged(), (std::vector<std::string>{"0:0:start", "2:0:complete:1", "2:0:interrupt", "2:0:end",
                                                   "2:0:dispose", "2:0:start"}));
    EXPECT_EQ(currentName(0), "idle");
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 10);

    // An entry's own listener replacing its entry from inside the callback.
    TrackEntry* entry = state->setAnimation(2, "short", false);
    // This listener belongs to the "short" entry alone, so the "wave" that replaces it needs no
    // check by name.
    entry->setListener([this](int, EventType type, const Event*, int) {
        if (type == EventType::Complete) state->setAnimation(2, "wave", false);
    });
    step(2);
    EXPECT_EQ(currentName(2), "wave");
}

TEST_F(SkeletonAnimationState, ListenerMayClearEveryTrackAndStartAgain) {
    // As the game does: when track 1 completes, stop everything and idle on track 0.
    onNotification = [this](int track, EventType type, int) {
        if (track == 1 && type == EventType::Complete) {
            state->clearTracks();
            state->setAnimation(0, "wave", false);
        }
    };
    state->setAnimation(0, "idle", true);
    state->setAnimation(1, "short", false);
    step(2);
    // Cleared tracks go in index order, each with end then dispose and no interrupt, and the new
    // start follows within the same frame.
    EXPECT_EQ(logged("2:"), (std::vector<std::string>{"2:1:complete:1", "2:0:end", "2:0:dispose", "2:1:end",
                                                       "2:1:dispose", "2:0:start"}));
    EXPECT_EQ(state->getCurrent(1), nullptr);
    EXPECT_EQ(currentName(0), "wave");
    step(1);
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 45);  // wave at 0.25 s
}

// A positive delay counts from the start of the entry before; zero or less counts back from its
// end, less the mix. The new entry becomes current one frame after that moment: 1 s is 4 frames,
// so it starts at 5, and 1 - 0.25 = 0.75 s is 3 frames, so it starts at 4.
TEST_F(SkeletonAnimationState, QueuedAnimationsStartAfterTheirDelay) {
    struct Case {
        float delay, mix;
        int startFrame;  // frames of 0.25 s; the entry before is applied at its end first
    };
    const Case cases[] = {
        {0, 0, 5},        // after "idle" (1 s) ends
        {0.5f, 0, 3},     // 0.5 s after "idle" started
        {0, 0.25f, 4},    // its end less the mix
        {-0.5f, 0, 3},    // its end less half a second
    };
    for (const Case& c : cases) {
        reset();
        // The animations are looked up after reset(), which has read the data anew.
        state->getData().setMix(loaded.data->findAnimation("idle"), loaded.data->findAnimation("wave"), c.mix);
        state->setAnimation(0, "idle", false);
        TrackEntry* wave = state->addAnimation(0, "wave", false, c.delay);
        ASSERT_TRUE(wave);
        int started = 0;
        // Stops on the frame in which "wave" takes over, so that its time can be checked there;
        // started stays 0 if that never happens within 8 frames.
        for (int f = 1; f <= 8 && !started; ++f) {
            step(1);
            if (state->getCurrent(0) == wave) started = f;
        }
        EXPECT_EQ(started, c.startFrame) << c.delay << " " << c.mix;
        EXPECT_FLOAT_EQ(wave->getTime(), 0) << c.delay;
        // Only a mix keeps the entry before alive to fade from.
        EXPECT_EQ(wave->getPrevious() != nullptr, c.mix > 0);
    }
}

TEST_F(SkeletonAnimationState, QueuesChainAndWaitOnEmptyOrFinishedTracks) {
    state->setAnimation(0, "short", false);
    state->addAnimation(0, "wave", false, 0);
    state->addAnimation(0, "idle", true, 0);
    step(7);
    // "short" and "wave" last 2 frames each and the next entry starts a frame after the end, which
    // gives 3 and then 6.
    EXPECT_EQ(logged("start"), (std::vector<std::string>{"0:0:start", "3:0:start", "6:0:start"}));
    EXPECT_EQ(currentName(0), "idle");

    // Behind an entry that finished long ago: starts from its beginning.
    state->setAnimation(1, "short", false);
    step(12);
    TrackEntry* late = state->addAnimation(1, "wave", false, 0);
    step(1);
    EXPECT_EQ(state->getCurrent(1), late);
    // The time spent waiting past the end of "short" is not carried over into the new entry.
    EXPECT_FLOAT_EQ(late->getTime(), 0);

    // On an empty track the entry is current at once and waits out its delay.
    bone("b").setRotation(33);
    TrackEntry* delayed = state->addAnimation(2, "short", false, 0.5f);
    EXPECT_EQ(state->getCurrent(2), delayed);
    step(1);
    // After 0.25 of the 0.5 s delay nothing has been applied, so the value written by hand
    // survives; the next frame applies the first key, angle 0.
    EXPECT_FLOAT_EQ(bone("b").getRotation(), 33);
    step(1);
    EXPECT_FLOAT_EQ(bone("b").getRotation(), 0);
}

TEST_F(SkeletonAnimationState, EventsFireWhenTheirTimeIsCrossed) {
    state->setAnimation(0, "beats", true);
    step(6);
    // The key at time 0 fires in the first frame and again at frame 4, when 1 s wraps to the start
    // of the next pass.
    EXPECT_EQ(logged(":0:e"), (std::vector<std::string>{"1:0:event:3", "2:0:event:5", "3:0:event:6", "4:0:event:3",
                                                         "6:0:event:5"}));
    // Events come before the completion of the same frame.
    auto lines = logged("4:0:");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "4:0:complete:1");

    // Played backwards (looping, from far into it) no key is crossed forwards: no events.
    reset();
    TrackEntry* reverse = state->setAnimation(0, "beats", true);
    // 999.99 s leaves room to run backwards: the 6 frames checked go from about 999.74 to 998.24
    // s, back over all three event keys and a pass boundary.
    reverse->setTime(1000 - 0.01f);
    reverse->setTimeScale(-1);
    step(1);  // the first application plays from the start of the pass to the time set
    log.clear();
    step(6);
    EXPECT_EQ(logged(":0:e"), std::vector<std::string>{});
}

TEST_F(SkeletonAnimationState, FinishedOneShotHoldsItsPoseOverLowerTracks) {
    state->setAnimation(0, "idle", true);
    state->setAnimation(1, "wave", false);
    step(8);
    // "wave" ended at 0.5 s, yet after 2 s its 90 still wins over the 10 that track 0 applies.
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 90);
    state->clearTrack(1);
    EXPECT_EQ(logged("1:end").size(), 1u);
    step(1);
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 10);
    state->setAnimation(1, "wave", false);
    step(1);
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 45);
}

TEST_F(SkeletonAnimationState, BonesNoAnimationKeysKeepWhatGameCodeWrote) {
    bone("b").setX(42);
    bone("b").setRotation(33);
    bone("a").setX(7);
    state->setAnimation(0, "idle", true);
    state->setAnimation(1, "wave", false);
    step(6);
    EXPECT_FLOAT_EQ(bone("b").getX(), 42);
    EXPECT_FLOAT_EQ(bone("b").getRotation(), 33);
    EXPECT_FLOAT_EQ(bone("a").getX(), 7);       // rotation is keyed, x is not
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 90);
    // The root sits at the origin, unturned and unscaled, so the world x of b equals its local x.
    EXPECT_NEAR(bone("b").getWorldX(), 42, 1e-4);
    // Clearing leaves the pose where the tracks put it.
    state->clearTracks();
    step(1);
    EXPECT_FLOAT_EQ(bone("a").getRotation(), 90);
}

TEST_F(SkeletonAnimationState, CrossfadeMixesFromThePreviousEntry) {
    AnimationStateData& mixes = state->getData();
    EXPECT_TRUE(mixes.setMix("left", "right", 1.0f));
    EXPECT_FALSE(mixes.setMix("left", "nothing", 1.0f));
    mixes.setDefaultMix(0.5f);
    // Mixes have a direction: "left" to "right" was set to 1 s, while the reverse pair falls back
    // to the default.
    EXPECT_FLOAT_EQ(mixes.getMix(loaded.data->findAnimation("right"), loaded.data->findAnimation("left")), 0.5f);

    state->setAnimation(0, "left", true);
    step(1);
    TrackEntry* right = state->setAnimation(0, "right", true);
    EXPECT_FLOAT_EQ(right->getMixDuration(), 1.0f);
    // Each frame adds 0.25 s of the 1 s mix, so x climbs from 0 towards 100 by 25. The old entry
    // is disposed of in the frame that completes the fade, frame 5.
    const float expected[] = {25, 50, 75, 100};
    for (float x : expected) {
        step(1);
        EXPECT_NEAR(bone("a").getX(), x, 1e-3);
    }
    EXPECT_EQ(right->getPrevious(), nullptr);
    EXPECT_EQ(logged("dispose"), std::vector<std::string>{"5:0:dispose"});
}

TEST_F(SkeletonAnimationState, ClearingATrackDisposesItsQueueAndItsFadingEntry) {
    state->getData().setDefaultMix(1.0f);
    state->setAnimation(0, "left", true);
    state->setAnimation(0, "right", true);
    state->addAnimation(0, "idle", true, 5);
    step(1);
    log.clear();
    state->clearTrack(0);
    // One end but three disposals: "right", the "left" it was fading from, and the queued "idle",
    // which never started.
    EXPECT_EQ(logged(), (std::vector<std::string>{"1:0:end", "1:0:dispose", "1:0:dispose", "1:0:dispose"}));
    EXPECT_EQ(state->getCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(bone("a").getX(), 100 * 0.25f);  // the pose stays
}

TEST_F(SkeletonAnimationState, TimeScalesSeekingAndRefusedRequests) {
    state->setTimeScale(2);
    TrackEntry* entry = state->setAnimation(0, "short", false);
    step(1);
    // The state's scale doubles the step, so one frame covers the 0.5 s of "short".
    EXPECT_EQ(logged("complete"), std::vector<std::string>{"1:0:complete:1"});
    state->setTimeScale(1);

    // Paused and moved back: plays and completes again.
    entry->setTimeScale(0);
    entry->setTime(0);
    EXPECT_FALSE(entry->isComplete());
    step(3);
    EXPECT_FLOAT_EQ(bone("b").getRotation(), 0);
    entry->setTimeScale(1);
    step(2);
    EXPECT_EQ(logged("complete").size(), 2u);
    EXPECT_FLOAT_EQ(bone("b").getRotation(), 45);

    testing_support::LogCapture capture;
    EXPECT_EQ(state->setAnimation(-1, "idle", true), nullptr);
    EXPECT_EQ(state->setAnimation(AnimationState::kMaxTracks, "idle", true), nullptr);
    EXPECT_TRUE(capture.contains("track index out of range"));
    EXPECT_EQ(state->setAnimation(0, "nothing", true), nullptr);
    EXPECT_EQ(state->addAnimation(0, "nothing", true, 0), nullptr);
    EXPECT_EQ(capture.count("missing asset: animation \"nothing\""), 2u);
    // Refused requests must leave the playing entry in place.
    EXPECT_EQ(state->getCurrent(0), entry);
    EXPECT_EQ(state->getCurrent(99), nullptr);

    // A zero-length animation completes once, looping or not.
    state->setAnimation(3, "empty", true);
    state->setAnimation(4, "empty", false);
    step(3);
    EXPECT_EQ(logged(":3:complete").size(), 1u);
    EXPECT_EQ(logged(":4:complete").size(), 1u);
}
