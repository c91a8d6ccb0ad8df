/*
 * Checks how timeline JSON becomes an ActionTimeline holding node timelines and typed frames, with
 * weight on defaults and on values that are missing or unknown. Tests of whole contents call
 * readContent directly, while tests of single frames go through the fixture, which wraps the frame
 * JSON in one timeline of a given property and casts the result. The fixture keeps just the latest
 * content, and the helpers hand out raw frame pointers taken from it. A test must therefore finish
 * with one frame before it asks for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/InnerActionFrame.h"
#include "engine/timeline/NodeTimeline.h"

using namespace engine;
using namespace timeline_test;

namespace {

class TimelineReader : public TimelineTest {
protected:
    // The frames of a one-timeline content whose timeline has this property and these frames.
    std::vector<Frame*> framesOf(const std::string& property, const std::string& frames) {
        // Assigning here lets go of the content of the previous call, and with it the fixture's
        // hold on the frames returned then.
        timeline = readContent(contentJson(timelineJson(1, property, frames)));
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns a vector. The list returned is empty instead, and the
        // callers' checks on its size fail in turn.
        EXPECT_TRUE(timeline);
        if (!timeline || timeline->getTimelines().size() != 1) return {};
        return timeline->getTimelines()[0]->getFrames();
    }
    template <class T>
    T* only(const std::string& property, const std::string& frame) {
        // The cast yields null when the reader made a frame of another class, so a caller's
        // ASSERT_TRUE on the pointer checks the class as well as the presence of the frame.
        auto frames = framesOf(property, frame);
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? nullptr : dynamic_cast<T*>(frames[0]);
    }
    // Holds the content while a test looks at raw frame pointers from it.
    RefPtr<ActionTimeline> timeline;
};

}  // namespace

TEST_F(TimelineReader, NoTimelineWithoutAPositiveDuration) {
    // A written duration of 0, no animation object at all and a null content all end the same way,
    // in no timeline.
    EXPECT_FALSE(readContent(contentJson("", 0)));
    EXPECT_FALSE(readContent(R"({"AnimationList": [{"Name": "a"}]})"));
    EXPECT_FALSE(ActionTimelineReader().createFromContent(nullptr));

    auto bare = readContent(R"({"animation": {"duration": 12}})");  // names match in any case
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getDuration(), 12);
    // With just a duration given, the end frame follows it and the speed is 1.
    EXPECT_EQ(bare->getEndFrame(), 12);
    EXPECT_FLOAT_EQ(bare->getTimeSpeed(), 1.0f);
    EXPECT_TRUE(bare->getTimelines().empty());
    EXPECT_TRUE(bare->getAnimationInfos().empty());
}

TEST_F(TimelineReader, AnimationListWithDefaultsAndTheFirstOfTwoNames) {
    auto t = readContent(contentJson("", 90, 1,
                                     R"([{"Name": "idle", "StartIndex": 0, "EndIndex": 30},
                                         {"Name": "jump", "StartIndex": 31, "EndIndex": 60},
                                         {"Name": "idle", "StartIndex": 5, "EndIndex": 6},
                                         {"StartIndex": 61}])"));
    ASSERT_TRUE(t);
    // Four entries give three infos because the second "idle" is dropped; its end of 6 must not
    // replace the 30 of the first.
    ASSERT_EQ(t->getAnimationInfos().size(), 3u);
    EXPECT_EQ(t->getAnimationInfo("idle")->endIndex, 30);
    EXPECT_EQ(t->getAnimationInfo("jump")->startIndex, 31);
    // An entry without a Name is kept too, and its missing EndIndex reads as 0 although it starts
    // at 61.
    ASSERT_TRUE(t->getAnimationInfo(""));
    EXPECT_EQ(t->getAnimationInfo("")->startIndex, 61);
    EXPECT_EQ(t->getAnimationInfo("")->endIndex, 0);
}

TEST_F(TimelineReader, NodeTimelineTagFramesAndSkippedKinds) {
    // The first timeline lists index 3 before the frame without an index, so the reader has to
    // reorder them. The second differs from a known kind just by its lower-case p, and the third
    // has neither a tag nor frames.
    auto t = readContent(contentJson(
        R"({"ActionTag": 42, "Property": "Position", "Frames": [{"FrameIndex": 3, "X": 1}, {"X": 2}]},
           {"ActionTag": 43, "Property": "position", "Frames": [{"FrameIndex": 1}]},
           {"Property": "Alpha"})"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->getTimelines().size(), 3u);
    NodeTimeline* positions = t->getTimelines()[0];
    EXPECT_EQ(positions->getActionTag(), 42);
    ASSERT_EQ(positions->getFrames().size(), 2u);
    // Kept in frame order; a missing index is 0.
    EXPECT_EQ(positions->getFrames()[0]->getFrameIndex(), 0);
    EXPECT_EQ(positions->getFrames()[1]->getFrameIndex(), 3);
    // "Property" values compare exactly: the frames of an unknown kind are skipped.
    EXPECT_EQ(t->getTimelines()[1]->getActionTag(), 43);
    // The timeline itself stays, empty, so the count of three above still holds.
    EXPECT_TRUE(t->getTimelines()[1]->getFrames().empty());
    EXPECT_EQ(t->getTimelines()[2]->getActionTag(), 0);
    EXPECT_TRUE(t->getTimelines()[2]->getFrames().empty());
    EXPECT_EQ(t->getTimelinesByTag().at(42).size(), 1u);
}

// Scaling by 100, cutting the fraction and scaling back explains the numbers: 12.345 gives 1234.5,
// then 1234, then 12.34. For negatives the cut goes up, so -7.891 becomes -7.89, where rounding
// down would give -7.90. Rounding to nearest would turn 0.555 into 0.56 rather than 0.55.
TEST_F(TimelineReader, ValuesRoundedTowardZeroToHundredths) {
    auto* position = only<PositionFrame>("Position", R"({"X": 12.345, "Y": -7.891})");
    ASSERT_TRUE(position);
    EXPECT_FLOAT_EQ(position->getX(), 12.34f);
    EXPECT_FLOAT_EQ(position->getY(), -7.89f);
    auto* anchor = only<AnchorPointFrame>("AnchorPoint", R"({"X": 0.555, "Y": 2.349})");
    ASSERT_TRUE(anchor);
    EXPECT_FLOAT_EQ(anchor->getAnchorPoint().x, 0.55f);
    EXPECT_FLOAT_EQ(anchor->getAnchorPoint().y, 2.34f);
    auto* skew = only<RotationSkewFrame>("RotationSkew", R"({"X": 10.299, "Y": -0.567})");
    ASSERT_TRUE(skew);
    EXPECT_FLOAT_EQ(skew->getSkewX(), 10.29f);
    EXPECT_FLOAT_EQ(skew->getSkewY(), -0.56f);
}

TEST_F(TimelineReader, DefaultsOfEachKind) {
    auto scales = framesOf("Scale", R"({"FrameIndex": 0}, {"FrameIndex": 5, "Y": 2})");
    ASSERT_EQ(scales.size(), 2u);
    // Scale frames written without X read as 0, not 1.
    EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(scales[0])->getScaleX(), 0);
    EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(scales[0])->getScaleY(), 0);
    // The second frame does not inherit from the first or fill X from Y: X is 0 beside a written Y
    // of 2.
    EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(scales[1])->getScaleX(), 0);
    EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(scales[1])->getScaleY(), 2);

    auto* visible = only<VisibleFrame>("VisibleForFrame", "{}");
    ASSERT_TRUE(visible);
    // An empty frame is visible and tweens with type 0, so a missing Value differs from one that
    // is present but not a boolean.
    EXPECT_TRUE(visible->isVisible());
    EXPECT_TRUE(visible->isTween());
    EXPECT_EQ(visible->getTweenType(), 0);
    auto* hidden = only<VisibleFrame>("VisibleForFrame", R"({"Value": 1, "Tween": false})");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());  // only the literal true is true
    EXPECT_FALSE(hidden->isTween());

    auto* white = only<ColorFrame>("CColor", "{}");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->getColor(), Color3B::WHITE);
    // G is missing and stays at 255, while B is 258 = 256 + 2 and keeps 2; clamping would have
    // given 255.
    auto* color = only<ColorFrame>("CColor", R"({"Color": {"R": 10, "B": 258}})");
    ASSERT_TRUE(color);
    EXPECT_EQ(color->getColor(), Color3B(10, 255, 2));  // low byte

    auto* alpha = only<AlphaFrame>("Alpha", "{}");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->getAlpha(), 255);
    auto* z = only<ZOrderFrame>("ZOrder", R"({"Value": -4})");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->getZOrder(), -4);
    // A number is not turned into text: the event name stays empty instead of becoming "5".
    auto* event = only<EventFrame>("FrameEvent", R"({"Value": 5})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getEvent(), "");
    event = only<EventFrame>("FrameEvent", R"({"Value": "ding"})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getEvent(), "ding");
}

// Type "Normal" takes Path, provided that the file exists, even when a Plist is given. The other
// cases, including a missing Type and the lower-case "normal", take Plist, which leaves the name
// empty when there is none.
TEST_F(TimelineReader, TextureNamesByResourceType) {
    const std::string here = __FILE__;  // a file that exists, by its full path
    const struct {
        std::string textureFile;
        std::string name;
    } cases[] = {
        {R"({"Type": "Normal", "Path": ")" + here + R"(", "Plist": "x.plist"})", here},
        {R"({"Type": "Normal", "Path": "no/such/file.png"})", ""},
        {R"({"Type": "PlistSubImage", "Path": "a.png", "Plist": "sheet.plist"})", "sheet.plist"},
        {R"({"Path": "a.png", "Plist": "other.plist"})", "other.plist"},
        {R"({"Type": "normal", "Path": "a.png"})", ""},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since the cases share the same assertions.
        SCOPED_TRACE(c.textureFile);
        auto* frame = only<TextureFrame>("FileData", R"({"TextureFile": )" + c.textureFile + "}");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getTextureName(), c.name);
    }
}

TEST_F(TimelineReader, EasingTypeAndPointsOnlyWithEasingData) {
    // Points lie beside EasingData and are flattened to x, y pairs with 0 for a missing
    // coordinate, so three points give six numbers.
    auto* custom = only<PositionFrame>(
        "Position", R"({"EasingData": {"Type": -1}, "Points": [{"X": 0.1, "Y": 0.2}, {"Y": 0.4}, {"X": 0.5}]})");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->getTweenType(), -1);
    EXPECT_EQ(custom->getEasingParams(), (std::vector<float>{0.1f, 0.2f, 0, 0.4f, 0.5f, 0}));

    auto* eased = only<PositionFrame>("Position", R"({"EasingData": {"Type": 9}})");
    ASSERT_TRUE(eased);
    EXPECT_EQ(eased->getTweenType(), 9);
    EXPECT_TRUE(eased->getEasingParams().empty());

    // Without EasingData the points are ignored and the type stays 0.
    auto* plain = only<PositionFrame>("Position", R"({"Points": [{"X": 1, "Y": 1}]})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getTweenType(), 0);
    EXPECT_TRUE(plain->getEasingParams().empty());

    // Points nested inside EasingData are not read, though the Type next to them is.
    auto* inside = only<PositionFrame>("Position", R"({"EasingData": {"Type": 2, "Points": [{"X": 1, "Y": 1}]}})");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->getTweenType(), 2);
    EXPECT_TRUE(inside->getEasingParams().empty());
}

TEST_F(TimelineReader, InnerActionFramesEnterByName) {
    // The type compares exactly, so "loopaction" falls back to SingleFrame just as a missing type
    // does. The name is read from CurrentAniamtionName, spelled this way, and is "-- ALL --"
    // without it. SingleFrameIndex is read for NoLoopAction too, not just for SingleFrame.
    const struct {
        const char* json;
        InnerActionType type;
        int single;
        const char* name;
    } cases[] = {
        {R"({"InnerActionType": "LoopAction", "CurrentAniamtionName": "run"})", InnerActionType::LoopAction, 0, "run"},
        {R"({"InnerActionType": "NoLoopAction", "SingleFrameIndex": 4})", InnerActionType::NoLoopAction, 4,
         "-- ALL --"},
        {R"({"InnerActionType": "SingleFrame", "SingleFrameIndex": 7})", InnerActionType::SingleFrame, 7, "-- ALL --"},
        {R"({"InnerActionType": "loopaction"})", InnerActionType::SingleFrame, 0, "-- ALL --"},
        {"{}", InnerActionType::SingleFrame, 0, "-- ALL --"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto* frame = only<InnerActionFrame>("ActionValue", c.json);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getInnerActionType(), c.type);
        EXPECT_EQ(frame->getSingleFrameIndex(), c.single);
        // Set even when the JSON names no animation.
        EXPECT_TRUE(frame->isEnterWithName());
        EXPECT_EQ(frame->getAnimationName(), c.name);

        // A clone has to carry the type, the index, the name and the enter-by-name flag; a field
        // left out of clone() would show here.
        RefPtr<InnerActionFrame> copy(frame->clone());
        EXPECT_EQ(copy->getInnerActionType(), c.type);
        EXPECT_EQ(copy->getSingleFrameIndex(), c.single);
        EXPECT_EQ(copy->getAnimationName(), c.name);
        EXPECT_TRUE(copy->isEnterWithName());
    }
}
