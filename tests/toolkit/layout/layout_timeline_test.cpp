// Playing a newer-format layout's timeline: copies, binding by tag or to a target, trimming.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LayoutTestSupport.h"
#include "engine/actions/ActionInterval.h"
#include "engine/timeline/NodeTimeline.h"
#include "support/EngineFixture.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXLayerJson2x.h"

using namespace engine;
using layout_test::LayoutTest;
using layout_test::newFormat;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

using TimelineTest = LayoutTest;

// Plays named frame ranges of a newer-format layout and checks which nodes move, how far, and what
// the started timeline contains. Playing does not run the layout's own timeline, which stays at
// frame 0, but a copy that is returned to the caller. The copy drives nodes by action tag, or a
// single target node if one is given, and some of the play calls first trim it to the named range.
// The two helpers here read the tags and frames left after trimming; the other checks step time
// and look at the nodes.
std::set<int> timelineTags(const QXActionTimeline* timeline) {
    std::set<int> tags;
    for (const auto& [tag, list] : timeline->getTimelinesByTag()) tags.insert(tag);
    return tags;
}

// Adds up the frames of all timelines under one tag, whatever property they animate: tag 12 has
// two position frames and two alpha frames, giving 4. The tag must be present, since at() throws
// for a missing one.
size_t frameCount(const QXActionTimeline* timeline, int tag) {
    size_t count = 0;
    for (const NodeTimeline* t : timeline->getTimelinesByTag().at(tag)) count += t->getFrames().size();
    return count;
}

TEST_F(TimelineTest, TheLayoutsTimelineStaysPausedAtFrameZero) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    QXActionTimeline* timeline = layout->getActionTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getTag(), QXActionTimeline::kActionTag);
    EXPECT_EQ(layout->getInnerActionTimeline(), timeline);
    EXPECT_FALSE(timeline->isPlaying());
    ASSERT_NE(layout->getSubNode("red"), nullptr);
    EXPECT_EQ(layout->getSubNode("red")->getPosition(), Vec2(100, 100));
    // Frames run at 60 a second: "move" covers 30 frames and so lasts 0.5 s, and "late" covers 40
    // to 60, which is 20 / 60 s.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("move"), 0.5f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("late"), 20.0f / 60);
    // An empty or null name means the whole timeline, 60 frames or 1 s, whereas an unknown name
    // gives 0.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(""), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 1.0f);
    EXPECT_EQ(layout->getAnimationDuration("absent"), 0);
}

TEST_F(TimelineTest, PlayingRunsACopyBoundByActionTag) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getSubNode("red"), nullptr);
    ASSERT_NE(layout->getSubNode("skewed"), nullptr);
    QXActionTimeline* seen = nullptr;
    QXActionTimeline* copy = layout->playAnimation("move", false, false, nullptr,
                                                   [&seen](QXActionTimeline* started) { seen = started; });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, copy);
    EXPECT_NE(copy, layout->getActionTimeline());
    EXPECT_EQ(copy->getTag(), QXActionTimeline::kActionTag);
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 1u);
    // 0.25 s is frame 15 of 30, half way from x 100 to 160. One frame moves the sprite by 2, so
    // the tolerance of 1 is half a frame.
    stepSeconds(0.25f);
    EXPECT_NEAR(layout->getSubNode("red")->getPositionX(), 130, 1.0f);
    stepSeconds(0.3f);
    EXPECT_EQ(layout->getSubNode("red")->getPosition(), Vec2(160, 100));
    EXPECT_EQ(layout->getSubNode("skewed")->getPosition(), Vec2(200, 150));  // frames 40..60 lie outside
    stepFrames(2);
    // Finished copies leave the action manager; the layout's own timeline never ran.
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 0u);
    EXPECT_EQ(layout->getActionTimeline()->getCurrentFrame(), 0);
}

TEST_F(TimelineTest, StopOthersFirstDecidesWhetherEarlierCopiesKeepRunning) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    layout->playAnimation("move", false, true, nullptr, nullptr);
    layout->playAnimation("late", false, true, nullptr, nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 2u);
    // The second argument, now true, stops both running copies before the new one starts, so one
    // is left instead of three. All copies share one tag, which is what makes them countable
    // together.
    layout->playAnimation("move", true, true, nullptr, nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 1u);
    layout->stopAllAnimation();
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 0u);
}

TEST_F(TimelineTest, AnEmptyNamePlaysTheWholeTimelineWithoutTheCallback) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    bool called = false;
    QXActionTimeline* copy = layout->playAnimation("", false, false, nullptr, [&called](QXActionTimeline*) {
        called = true;
    });
    ASSERT_NE(copy, nullptr);
    // The callback is tied to a named animation: it is skipped for an empty name even though a
    // copy is returned and playing.
    EXPECT_FALSE(called);
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->getStartFrame(), 0);
    EXPECT_EQ(copy->getEndFrame(), 60);
    // Just past the 1 s length, so both sprites rest on their last frames; the red one has been
    // waiting at (160, 100) since frame 30.
    stepSeconds(1.05f);
    ASSERT_NE(layout->getSubNode("skewed"), nullptr);
    ASSERT_NE(layout->getSubNode("red"), nullptr);
    EXPECT_EQ(layout->getSubNode("skewed")->getPosition(), Vec2(220, 170));
    EXPECT_EQ(layout->getSubNode("red")->getPosition(), Vec2(160, 100));
}

TEST_F(TimelineTest, ATargetTakesEveryNodeTimeline) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* target = layout->getSubNode("underLayoutOnly");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(layout->getSubNode("red"), nullptr);
    QXActionTimeline* copy = layout->playAnimationOnly("move", false, false, target, nullptr);
    ASSERT_NE(copy, nullptr);
    // Tag 12's position frames (40..60) are dropped; its alpha frames (30, 50) touch the range.
    EXPECT_EQ(timelineTags(copy), (std::set<int>{11, 12}));
    EXPECT_EQ(frameCount(copy, 12), 2u);
    // With a target, the copy runs as an action of that node, so this is where it has to be looked
    // up and stopped.
    EXPECT_EQ(target->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag), 1u);
    stepSeconds(0.55f);
    // The target follows the position frames of tag 11, which would otherwise move the red sprite;
    // that one stays where it was placed.
    EXPECT_EQ(target->getPosition(), Vec2(160, 100));
    EXPECT_EQ(layout->getSubNode("red")->getPosition(), Vec2(100, 100));
}

TEST_F(TimelineTest, TrimmingToANamedRange) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    // "late" is [40, 60]: tag 11's frames (0, 30) lie before it; tag 12's alpha frames 30 and 50
    // overlap it.
    QXActionTimeline* only = layout->playAnimationOnly("late", false, false, nullptr, nullptr);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(timelineTags(only), std::set<int>{12});
    EXPECT_EQ(frameCount(only, 12), 4u);
    QXActionTimeline* framesOnly = layout->playAnimationFramesOnly("late", false, false, nullptr, nullptr);
    ASSERT_NE(framesOnly, nullptr);
    // Here single frames are dropped as well, leaving 40 and 60 for the position and 50 for the
    // alpha.
    EXPECT_EQ(frameCount(framesOnly, 12), 3u);  // the alpha frame at 30 is gone
    // Passing false as the last argument keeps the frame before the range, so the count is 4
    // again.
    QXActionTimeline* kept = layout->playAnimationFramesOnly("late", false, false, nullptr, nullptr, false);
    EXPECT_EQ(frameCount(kept, 12), 4u);
    // The layout's own timeline is untouched.
    EXPECT_EQ(timelineTags(layout->getActionTimeline()), (std::set<int>{11, 12}));
}

TEST_F(TimelineTest, RelativePlayMovesPositionFramesByTheTarget) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* target = layout->getSubNode("dup");  // at (12.34, -7.89)
    // An unrelated action, long enough to be still running when the copy starts, so the count
    // below shows whether it was stopped.
    target->runAction(DelayTime::create(10));
    QXActionTimeline* copy = layout->playAnimationRelative(target, "move", true, false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(target->getNumberOfRunningActions(), 1u);  // the delay was stopped first
    stepSeconds(0.55f);
    // The target's own position is added to the last frame at (160, 100): 160 + 12.34 = 172.34 and
    // 100 - 7.89 = 92.11.
    EXPECT_NEAR(target->getPositionX(), 172.34f, 1e-3f);
    EXPECT_NEAR(target->getPositionY(), 92.11f, 1e-3f);
    // Relative play needs a target to take the offset from, so null starts nothing;
    // playAnimationOnly accepts null and binds by tag.
    EXPECT_EQ(layout->playAnimationRelative(nullptr, "move", false, false, nullptr), nullptr);
}

TEST_F(TimelineTest, ALayoutWithoutTimelinePlaysNothing) {
    // The file does list a node timeline, but with a duration of 0 the layout ends up with no
    // timeline at all.
    writeLayout("still.json", newFormat(R"({"ctype": "SpriteObjectData", "Name": "s", "ActionTag": 3})",
                                        R"("Animation": {"Duration": 0, "Timelines": [{"ActionTag": 3,
                                           "Property": "Position", "Frames": [{"FrameIndex": 0, "X": 9}]}]})"));
    auto* layout = load<QXLayerJson2x>("still.json");
    ASSERT_NE(layout, nullptr);
    bool called = false;
    auto callback = [&called](QXActionTimeline*) { called = true; };
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    EXPECT_EQ(layout->playAnimation("x", false, false, nullptr, callback), nullptr);
    EXPECT_EQ(layout->playAllAnimation(false, false, nullptr, callback), nullptr);
    EXPECT_EQ(layout->playAnimationOnly("x", false, false, nullptr, callback), nullptr);
    // The layout itself serves as a valid target, so the null result comes from the absent
    // timeline and not from the target.
    EXPECT_EQ(layout->playAnimationRelative(layout, "x", false, false, callback), nullptr);
    EXPECT_EQ(layout->getAnimationDuration("x"), 0);
    EXPECT_FALSE(called);
    ASSERT_NE(layout->getSubNode("s"), nullptr);
    // Had the frame at index 0 been applied, x would be 9.
    EXPECT_EQ(layout->getSubNode("s")->getPositionX(), 0);
}

TEST_F(TimelineTest, ANestedLayoutsContentBelongsToItsOwnTimeline) {
    auto* layout = load<QXLayerJson2x>("nested_outer.json");
    ASSERT_NE(layout, nullptr);
    QXLayerJson* nested = layout->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    Node* inner = nested->getSubNode("innerSprite");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(layout->getSubNode("outerSprite"), nullptr);
    // Both sprites carry action tag 31: the outer timeline moves only its own one.
    EXPECT_EQ(layout->getSubNode("outerSprite")->getPosition(), Vec2(1, 1));
    EXPECT_EQ(inner->getPosition(), Vec2::ZERO);
    EXPECT_EQ(inner->getOpacity(), 255);
    // At frame 10 the outer timeline starts the nested layout's "fade" (frames 0 to 20).
    layout->playAnimation("", false, false, nullptr, nullptr);
    // 0.1 s is frame 6, still before the start of the fade at frame 10, so the inner sprite must
    // be fully opaque.
    stepSeconds(0.1f);
    EXPECT_EQ(inner->getOpacity(), 255);
    // 0.55 s in all is frame 33. The fade starts at frame 10 and takes 20 frames, so it has ended
    // at frame 30 with opacity 0.
    stepSeconds(0.45f);
    EXPECT_EQ(layout->getSubNode("outerSprite")->getPosition(), Vec2(31, 1));
    EXPECT_EQ(inner->getPosition(), Vec2::ZERO);
    EXPECT_EQ(inner->getOpacity(), 0);
    EXPECT_EQ(nested->getActionTimeline()->getCurrentFrame(), 0);  // it played a copy
}

}  // namespace
