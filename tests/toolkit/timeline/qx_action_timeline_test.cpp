/*
 * Checks timelines that are read from JSON text, bound to nodes by action tag and stepped frame by
 * frame. Small helpers build the JSON, readTimeline turns it into a layout timeline, and playCopy
 * runs a clone of it on a layer under a shared action tag. The results are read from node
 * positions, frame lists and counts of running actions. The last group adds a nested layout with
 * its own timeline, which an outer timeline starts through an inner-action frame. Position values
 * are chosen so that a node's x tells which timeline or frame was applied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ToolkitTestNodes.h"
#include "engine/actions/Actions.h"
#include "engine/data/Json.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/NodeTimeline.h"
#include "engine/timeline/TimelineTargets.h"
#include "support/EngineFixture.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXInnerActionFrame.h"

using namespace engine;
using namespace toolkit_test;
using testing_support::stepFrames;

namespace {

// A nested layout as the layout loader makes it: a toolkit layer with a timeline of its own.
class NestedLayout : public TestLayer, public TimelineInnerActionTarget {
public:
    static NestedLayout* create() { return createObject<NestedLayout>(); }
    // Hands out a plain pointer while the RefPtr below keeps ownership; it is null until a test
    // assigns a timeline.
    ActionTimeline* getInnerActionTimeline() override { return timeline.get(); }
    RefPtr<QXActionTimeline> timeline;
};

// The frames text is pasted between the brackets as it is, so it must already be comma-separated
// JSON objects; an empty string gives an empty list.
std::string timelineJson(int tag, const std::string& property, const std::string& frames) {
    return R"({"ActionTag": )" + std::to_string(tag) + R"(, "Property": ")" + property + R"(", "Frames": [)" +
           frames + "]}";
}

// Position frames (x, y = x) at the given frame indexes.
std::string positionsJson(int tag, const std::vector<std::pair<int, float>>& frames) {
    std::string list;
    for (const auto& [index, x] : frames) {
        if (!list.empty()) list += ",";
        list += R"({"FrameIndex": )" + std::to_string(index) + R"(, "X": )" + std::to_string(x) + R"(, "Y": )" +
                std::to_string(x) + "}";
    }
    return timelineJson(tag, "Position", list);
}

// Timelines is pasted in as comma-separated objects, while list must be a whole JSON array. Tests
// divide by 60 frames per second at speed 1 when they turn frames into seconds.
RefPtr<QXActionTimeline> readTimeline(const std::string& timelines, int duration = 60, float speed = 1,
                                      const std::string& list = "[]") {
    const std::string json = R"({"Animation": {"Duration": )" + std::to_string(duration) + R"(, "Speed": )" +
                             std::to_string(speed) + R"(, "Timelines": [)" + timelines +
                             R"(]}, "AnimationList": )" + list + "}";
    JsonPtr doc(Json_create(json.c_str()));
    // An ASSERT would not compile here, since it returns nothing and this function returns a
    // value. The result can be a null RefPtr, so callers that depend on it check it.
    EXPECT_TRUE(doc) << Json_getError();
    return RefPtr<QXActionTimeline>(QXActionTimeline::createActionTimeline(doc.get()));
}

std::vector<int> frameIndexes(const NodeTimeline* timeline) {
    std::vector<int> indexes;
    for (const Frame* frame : timeline->getFrames()) indexes.push_back(frame->getFrameIndex());
    return indexes;
}

class QXActionTimelineTest : public ToolkitTest {
protected:
    // A toolkit node with an animation action tag under parent.
    TestSprite* toolkitNode(Node* parent, int tag) {
        // Tag 0 stands for an untagged node in these tests: no timeline binds to it, even one that
        // carries tag 0 itself.
        TestSprite* node = TestSprite::create();
        node->setAnimationActionTag(tag);
        parent->addChild(node);
        return node;
    }
    // Plays a copy of the layout's timeline on the layer, as the layout does.
    static QXActionTimeline* playCopy(QXActionTimeline* layout, Node* layer) {
        // The layout timeline stays a template and only the clone runs. The tag lets tests count
        // and stop the copies; the returned pointer is a plain one, so do not use it after the
        // layer has dropped a finished copy.
        QXActionTimeline* copy = layout->clone();
        copy->setTag(QXActionTimeline::kActionTag);
        layer->runAction(copy);
        return copy;
    }
};

}  // namespace

TEST_F(QXActionTimelineTest, AnimationDurationsAtTwoSpeeds) {
    const struct {
        float speed;
        const char* name;
        float seconds;
    } cases[] = {
        {1, "a", 1.0f}, {2, "a", 0.5f}, {1, "b", 0.25f}, {2, "missing", 0}, {1, "", 1.5f}, {2, "", 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at speed " + std::to_string(c.speed));
        auto timeline = readTimeline("", 90, c.speed,
                                     R"([{"Name": "a", "StartIndex": 0, "EndIndex": 60},
                                         {"Name": "b", "StartIndex": 45, "EndIndex": 60}])");
        ASSERT_TRUE(timeline);
        EXPECT_FLOAT_EQ(timeline->getAnimationDuration(c.name), c.seconds);
    }
    // A timeline with a duration of zero is refused, and the reader returns null.
    EXPECT_FALSE(readTimeline("", 0));
}

TEST_F(QXActionTimelineTest, BindsToolkitTagsUserDataTagsAndNotInsideNestedLayouts) {
    TestLayer* layer = addNode<TestLayer>(Vec2::ZERO);
    TestSprite* sprite = toolkitNode(layer, 5);
    Node* plain = Node::create();
    ActionTimeline::setUserDataActionTag(plain, 6);
    layer->addChild(plain);
    TestSprite* userDataOnly = toolkitNode(layer, 0);  // a toolkit node's tag is its own, not its user data
    // Tag 5 does have a timeline below, so this node would move to (1, 1) if its user data were
    // consulted.
    ActionTimeline::setUserDataActionTag(userDataOnly, 5);
    NestedLayout* nested = NestedLayout::create();
    nested->setAnimationActionTag(7);
    layer->addChild(nested);
    TestSprite* insideNested = toolkitNode(nested, 8);

    // The four timelines hold one frame each with different values, so a position shows exactly
    // which of them was applied.
    auto layout = readTimeline(positionsJson(5, {{0, 1}}) + "," + positionsJson(6, {{0, 2}}) + "," +
                               positionsJson(7, {{0, 3}}) + "," + positionsJson(8, {{0, 4}}));
    QXActionTimeline* copy = playCopy(layout.get(), layer);
    copy->gotoFrameAndPause(0);
    EXPECT_EQ(sprite->getPosition(), Vec2(1, 1));
    EXPECT_EQ(plain->getPosition(), Vec2(2, 2));
    EXPECT_EQ(nested->getPosition(), Vec2(3, 3));
    EXPECT_EQ(userDataOnly->getPosition(), Vec2::ZERO);
    EXPECT_EQ(insideNested->getPosition(), Vec2::ZERO);
    // The node with tag 8 exists but sits inside the nested layout, so its timeline is kept and
    // left without a node.
    EXPECT_EQ(copy->getTimelinesByTag().at(8)[0]->getNode(), nullptr);

    // With an animation target every node timeline binds to it, whatever its tag.
    QXActionTimeline* targeted = layout->clone();
    targeted->setAnimationTarget(plain);
    plain->runAction(targeted);
    for (NodeTimeline* timeline : targeted->getTimelines()) EXPECT_EQ(timeline->getNode(), plain);
}

TEST_F(QXActionTimelineTest, GotoFrameBindsAndPausesAtTheFrame) {
    TestLayer* layer = addNode<TestLayer>(Vec2::ZERO);
    TestSprite* sprite = toolkitNode(layer, 1);
    auto layout = readTimeline(positionsJson(1, {{0, 10}, {10, 20}}));
    // The layout timeline is used directly here, not as a running copy: gotoFrame finds the nodes
    // under the layer and sets their values at once.
    layout->gotoFrame(layer, 0);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 10));
    EXPECT_FALSE(layout->isPlaying());
    stepFrames(5);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 10));
    layout->gotoFrame(layer, 5);
    // Frame 5 lies halfway between the keys at 0 and 10, so x is halfway between 10 and 20.
    EXPECT_EQ(sprite->getPosition(), Vec2(15, 15));
}

TEST_F(QXActionTimelineTest, TrimsToOneNamedAnimation) {
    // Against "mid" [10, 20], timeline 1 ends at 5, before the range; 2 has keys on both sides of
    // it; 3 has one key inside and one after; 4 has an unknown property and so ends up with no
    // frames.
    auto layout = readTimeline(positionsJson(1, {{0, 0}, {5, 0}}) + "," + positionsJson(2, {{0, 0}, {30, 0}}) + "," +
                                   positionsJson(3, {{12, 0}, {25, 0}}) + "," + timelineJson(4, "Unknown", "{}"),
                               60, 1, R"([{"Name": "mid", "StartIndex": 10, "EndIndex": 20}])");
    const auto tagsAndFrames = [](const QXActionTimeline* t) {
        std::vector<std::pair<int, std::vector<int>>> out;
        for (const NodeTimeline* timeline : t->getTimelines())
            out.emplace_back(timeline->getActionTag(), frameIndexes(timeline));
        return out;
    };
    using Expected = std::vector<std::pair<int, std::vector<int>>>;

    RefPtr<QXActionTimeline> unknown(layout->clone());
    // An unknown name must leave the timeline whole, not trim everything away.
    unknown->removeOtherAnimationTimeline("missing", true);
    EXPECT_EQ(tagsAndFrames(unknown.get()).size(), 4u);

    RefPtr<QXActionTimeline> timelinesOnly(layout->clone());
    timelinesOnly->removeOtherAnimationTimeline("mid", false);
    // Without frame trimming, only timeline 1 goes. Timeline 2 stays because its keys span the
    // range, even though neither lies in it.
    EXPECT_EQ(tagsAndFrames(timelinesOnly.get()), (Expected{{2, {0, 30}}, {3, {12, 25}}, {4, {}}}));

    RefPtr<QXActionTimeline> framesToo(layout->clone());
    framesToo->removeOtherAnimationTimeline("mid", true);
    // With frame trimming, the keys outside [10, 20] go too: timeline 2 loses both and 3 keeps
    // only 12. Emptied timelines stay in the list.
    EXPECT_EQ(tagsAndFrames(framesToo.get()), (Expected{{2, {}}, {3, {12}}, {4, {}}}));
    // The lookup by tag has to be trimmed along with the list, or a removed timeline could still
    // be reached through it.
    EXPECT_EQ(framesToo->getTimelinesByTag().count(1), 0u);
}

TEST_F(QXActionTimelineTest, FinishedCopiesLeaveTheActionManager) {
    TestLayer* layer = addNode<TestLayer>(Vec2::ZERO);
    toolkitNode(layer, 1);
    auto layout = readTimeline(positionsJson(1, {{0, 0}, {10, 10}}), 30, 1,
                               R"([{"Name": "a", "StartIndex": 0, "EndIndex": 10}])");
    const auto running = [layer] { return layer->getNumberOfRunningActionsByTag(QXActionTimeline::kActionTag); };

    int ends = 0;
    QXActionTimeline* once = playCopy(layout.get(), layer);
    once->setLastFrameCallFunc([&] { ++ends; });
    // The range ends at frame 10 although the timeline lasts 30, so the tenth step both fires the
    // callback and removes the copy, while after nine it is still running.
    once->play("a", false);
    EXPECT_FALSE(once->isDone());
    stepFrames(9);
    EXPECT_EQ(running(), 1u);
    stepFrames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(running(), 0u);

    QXActionTimeline* looping = playCopy(layout.get(), layer);
    looping->play("a", true);
    QXActionTimeline* paused = playCopy(layout.get(), layer);
    paused->gotoFrameAndPause(3);
    // 35 steps take the looping copy through three full ranges of 10 frames, and the paused one
    // never reaches an end, so both must still be there.
    stepFrames(35);
    EXPECT_EQ(running(), 2u);
    EXPECT_FALSE(looping->isDone());
    EXPECT_FALSE(paused->isDone());
    layer->stopAllActionsByTag(QXActionTimeline::kActionTag);
    EXPECT_EQ(running(), 0u);
}

TEST_F(QXActionTimelineTest, StopAllNodeActionStopsOnlyAnimatedDescendants) {
    TestLayer* layer = addNode<TestLayer>(Vec2::ZERO);
    TestSprite* animated = toolkitNode(layer, 1);
    TestSprite* otherTag = toolkitNode(layer, 2);
    TestSprite* untagged = toolkitNode(layer, 0);
    NestedLayout* nested = NestedLayout::create();
    layer->addChild(nested);
    TestSprite* insideNested = toolkitNode(nested, 1);
    // Endless actions cannot finish by themselves, so a count of 0 below can only come from being
    // stopped.
    for (Node* node : std::vector<Node*>{animated, otherTag, untagged, insideNested})
        node->runAction(RepeatForever::create(RotateBy::create(1, 90)));

    // Tag 0 gets a timeline on purpose: the untagged node must still keep its action. The node
    // inside the nested layout shares tag 1 with the animated one but is not searched.
    auto layout = readTimeline(positionsJson(1, {{0, 0}}) + "," + positionsJson(0, {{0, 0}}));
    layout->stopAllNodeAction(layer);
    EXPECT_EQ(animated->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(otherTag->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(untagged->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(insideNested->getNumberOfRunningActions(), 1u);
}

TEST_F(QXActionTimelineTest, PositionFrameEdits) {
    TestLayer* layer = addNode<TestLayer>(Vec2::ZERO);
    TestSprite* a = toolkitNode(layer, 1);
    a->setName("a");
    TestSprite* b = toolkitNode(layer, 2);
    auto layout = readTimeline(positionsJson(1, {{0, 0}, {5, 10}, {9, 20}}) + "," + positionsJson(2, {{0, 0}, {4, 5}}));
    // Binds the timelines to their nodes and puts both at x = 0; the edits below that go by name
    // or by node position build on this.
    layout->gotoFrame(layer, 0);
    const auto xs = [&](int tag) {
        std::vector<float> out;
        for (Frame* frame : layout->getTimelinesByTag().at(tag)[0]->getFrames())
            out.push_back(static_cast<PositionFrame*>(frame)->getX());
        return out;
    };

    layout->setPositionFrameOffset("a", Vec2(1, 1));
    EXPECT_EQ(xs(1), (std::vector<float>{1, 11, 21}));
    EXPECT_EQ(xs(2), (std::vector<float>{0, 5}));
    // The 1 is a place in the frame list, not a frame index: it changes the key at frame 5 of the
    // first timeline and the one at frame 4 of the second.
    layout->setKeyframePosition(1, Vec2(7, 7));
    EXPECT_EQ(xs(1), (std::vector<float>{1, 7, 21}));
    EXPECT_EQ(xs(2), (std::vector<float>{0, 7}));
    layout->setLastKeyframePosition(Vec2(8, 8));
    EXPECT_EQ(xs(1), (std::vector<float>{1, 7, 8}));
    b->setPosition(Vec2(-3, -3));
    // The first key takes the node's present position, so b gives -3. The earlier offset changed
    // only a's keys, not the node, so its first key goes from 1 back to 0.
    layout->setFirstKeyframePosition();
    EXPECT_EQ(xs(2), (std::vector<float>{-3, 8}));
    EXPECT_EQ(xs(1), (std::vector<float>{0, 7, 8}));  // a still stands where frame 0 put it
    a->setPosition(Vec2(100, 50));
    // Adds a's position to the keys of both timelines, not just its own: 7 + 100 = 107 for a, and
    // -3 + 100 = 97 for b.
    layout->setPositionFrameRelative(a);
    EXPECT_EQ(xs(1), (std::vector<float>{100, 107, 108}));
    EXPECT_EQ(xs(2), (std::vector<float>{97, 108}));
}

TEST_F(QXActionTimelineTest, CloneTakesTagOrderAndLeavesTheTargetBehind) {
    // Tags come in as 3, 1, 2, 1. The two timelines with tag 1 start at frames 0 and 1, so the
    // check also shows that equal tags keep their order in the clone.
    auto layout = readTimeline(positionsJson(3, {{0, 0}}) + "," + positionsJson(1, {{0, 0}}) + "," +
                               positionsJson(2, {{0, 0}}) + "," + positionsJson(1, {{1, 0}}),
                               24, 1.5f, R"([{"Name": "x", "StartIndex": 2, "EndIndex": 4}])");
    layout->setAnimationTarget(scene);
    RefPtr<QXActionTimeline> copy(layout->clone());
    std::vector<std::pair<int, int>> order;  // (tag, first frame)
    for (NodeTimeline* timeline : copy->getTimelines())
        order.emplace_back(timeline->getActionTag(), timeline->getFrames()[0]->getFrameIndex());
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(copy->getDuration(), 24);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 1.5f);
    EXPECT_TRUE(copy->isAnimationInfoExists("x"));
    // The target belongs to one use of the timeline; a clone that kept it would bind to that node
    // instead of looking up nodes by tag.
    EXPECT_EQ(copy->getAnimationTarget(), nullptr);
}

TEST_F(QXActionTimelineTest, ReadsToolkitInnerActionFrames) {
    auto layout = readTimeline(timelineJson(1, "ActionValue", R"({"FrameIndex": 3, "InnerActionType": "LoopAction"})"));
    ASSERT_TRUE(layout);
    auto* frame = dynamic_cast<QXInnerActionFrame*>(layout->getTimelines()[0]->getFrames()[0]);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getFrameIndex(), 3);
    RefPtr<QXInnerActionFrame> copy(frame->clone());
    EXPECT_EQ(copy->getFrameIndex(), 3);
    // The JSON names no animation, so the frame falls back to the name that stands for the whole
    // nested timeline.
    EXPECT_EQ(copy->getAnimationName(), "-- ALL --");

    RefPtr<QXInnerActionFrame> byIndexes(QXInnerActionFrame::create());
    byIndexes->setStartFrameIndex(4);
    byIndexes->setEndFrameIndex(9);
    RefPtr<QXInnerActionFrame> indexCopy(byIndexes->clone());
    // A frame set up by indexes must not turn into one that enters by name when cloned, or its 4
    // to 9 range would be ignored.
    EXPECT_FALSE(indexCopy->isEnterWithName());
    EXPECT_EQ(indexCopy->getStartFrameIndex(), 4);
    EXPECT_EQ(indexCopy->getEndFrameIndex(), 9);
}

class QXInnerActionTest : public QXActionTimelineTest {
protected:
    // A layer holding a nested layout (tag 7) whose own 40-frame timeline moves its child (tag 1)
    // from x = 0 to x = 400, with a named range "run" [0, 40] and "tail" [30, 40].
    void SetUp() override {
        // The base comes first because addNode relies on what it sets up. The child is added
        // before gotoFrame so that the nested timeline can bind to it, and x then grows by 400 /
        // 40 = 10 per frame.
        QXActionTimelineTest::SetUp();
        layer = addNode<TestLayer>(Vec2::ZERO);
        nested = NestedLayout::create();
        nested->setAnimationActionTag(7);
        layer->addChild(nested);
        inner = toolkitNode(nested, 1);
        nested->timeline = readTimeline(positionsJson(1, {{0, 0}, {40, 400}}), 40, 1,
                                        R"([{"Name": "run", "StartIndex": 0, "EndIndex": 40},
                                            {"Name": "tail", "StartIndex": 30, "EndIndex": 40}])");
        nested->timeline->gotoFrame(nested, 0);
    }
    // Plays a 60-frame outer timeline whose inner-action frame at `index` is `frameJson`.
    QXActionTimeline* playOuter(int index, const std::string& frameJson, bool loop = false) {
        // Kept in a member so that a test can clone the same outer timeline again after this
        // returns.
        outer = readTimeline(timelineJson(7, "ActionValue", R"({"FrameIndex": )" + std::to_string(index) + ", " +
                                                                frameJson + "}"));
        QXActionTimeline* copy = playCopy(outer.get(), layer);
        copy->gotoFrameAndPlay(0, loop);
        return copy;
    }
    // Counts all actions on the nested layout, which works because the tests run nothing else
    // there.
    size_t nestedCopies() const { return nested->getNumberOfRunningActions(); }

    TestLayer* layer = nullptr;
    NestedLayout* nested = nullptr;
    TestSprite* inner = nullptr;
    RefPtr<QXActionTimeline> outer;
};

TEST_F(QXInnerActionTest, NestedRangeIsCutToWhatIsLeftOfTheOuterTimeline) {
    // At frame 50 of 60 only 10 frames remain: "run" [0, 40] plays [0, 10].
    playOuter(50, R"("InnerActionType": "NoLoopAction", "CurrentAniamtionName": "run")");
    // The outer timeline reaches its inner-action frame on step 50, which starts one copy. Ten
    // steps later the child is at 10 x 10 = 100, and it stays there once the copy is gone.
    stepFrames(50);
    EXPECT_EQ(nestedCopies(), 1u);
    stepFrames(10);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 100);
    EXPECT_EQ(nestedCopies(), 0u);  // the copy ended at frame 10
    stepFrames(20);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 100);
    // The nested layout's own timeline never ran.
    EXPECT_EQ(nested->timeline->getCurrentFrame(), 0);
    EXPECT_FALSE(nested->timeline->isPlaying());
}

TEST_F(QXInnerActionTest, NamesSingleFramesAndLoops) {
    // The nested start is at outer frame 10, so framesAfter counts from there. "tail" after 5
    // frames is at 35, so x = 350; looping for 25 frames makes two rounds of 10 and 5 more, again
    // 350. A single frame leaves a paused copy behind, hence one copy at x = 250.
    const struct {
        std::string frame;
        int framesAfter;
        float x;
        size_t copiesLeft;
    } cases[] = {
        // "-- ALL --" is the whole nested timeline [0, 40]; 50 frames remain.
        {R"("InnerActionType": "NoLoopAction")", 45, 400, 0},
        {R"("InnerActionType": "NoLoopAction", "CurrentAniamtionName": "tail")", 5, 350, 1},
        // An unknown name keeps the frame's own indexes, [0, 0].
        {R"("InnerActionType": "NoLoopAction", "CurrentAniamtionName": "nope")", 3, 0, 0},
        {R"("InnerActionType": "SingleFrame", "SingleFrameIndex": 25)", 30, 250, 1},
        {R"("InnerActionType": "LoopAction", "CurrentAniamtionName": "tail")", 25, 350, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // Looping and single-frame copies outlive their case, so they are stopped and the child is
        // put back at x = 0 before the next one.
        nested->stopAllActions();
        nested->timeline->gotoFrame(nested, 0);
        playOuter(10, c.frame);
        stepFrames(10 + c.framesAfter);
        EXPECT_NEAR(inner->getPositionX(), c.x, 1e-3f);
        EXPECT_EQ(nestedCopies(), c.copiesLeft);
        // The outer copy may still be in the middle of its 60 frames and would go on running into
        // the next case.
        layer->stopAllActions();
    }
}

TEST_F(QXInnerActionTest, ActsOnlyOnItsOwnFrameAndOnNestedLayouts) {
    QXActionTimeline* copy = playOuter(10, R"("InnerActionType": "LoopAction")");
    copy->gotoFrameAndPause(20);  // a jump into the frame's span does not start the nested animation
    EXPECT_EQ(nestedCopies(), 0u);
    // Landing exactly on the frame starts the nested animation even though the outer timeline is
    // paused.
    copy->gotoFrameAndPause(10);
    EXPECT_EQ(nestedCopies(), 1u);

    // Bound to a node that is not a nested layout, the frame does nothing.
    QXActionTimeline* elsewhere = outer->clone();
    // The target overrides the tag lookup, so the inner-action frame meant for tag 7 gets this
    // plain sprite.
    elsewhere->setAnimationTarget(inner);
    inner->runAction(elsewhere);
    elsewhere->gotoFrameAndPause(10);
    // The one action is the timeline itself; a started nested animation would make it two.
    EXPECT_EQ(inner->getNumberOfRunningActions(), 1u);
}

TEST_F(QXInnerActionTest, ReenteringTheFrameReplacesItsEarlierCopy) {
    playOuter(0, R"("InnerActionType": "LoopAction")", true);
    // Five outer passes of 60 frames enter frame 0 again and again; without the replacement a
    // looping copy would pile up each time.
    for (int pass = 0; pass < 5; ++pass) stepFrames(60);
    EXPECT_EQ(nestedCopies(), 1u);
    // Each pass restarted the nested loop: 300 frames in, it stands where 0 frames into a pass is.
    EXPECT_FLOAT_EQ(inner->getPositionX(), 0);
    stepFrames(15);
    // Frame 15 of the restarted loop gives 150. A loop of 40 frames left running since the start
    // would be at 315 - 280 = 35, so x = 350.
    EXPECT_FLOAT_EQ(inner->getPositionX(), 150);
}
