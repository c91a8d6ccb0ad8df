// The older (widget-tree) format: positions from the parent's anchor, options, node animations.
#include <gtest/gtest.h>

#include <string>

#include "LayoutTestSupport.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"
#include "support/EngineFixture.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSprite.h"

using namespace engine;
using layout_test::LayoutTest;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

using OldFormatTest = LayoutTest;

// Loads widget-tree layouts through QXLayerJson1x and checks the nodes, widget options and
// animations that come out. Each test loads old_widgets.json afresh, and one also writes a small
// layout of its own to cover more tween types. Animations advance only as frames are stepped: a
// test plays one by name, steps frames or seconds, then reads the node's position, scale, opacity
// or rotation. The expected numbers are tied to the fixture's, and several tests share the nodes
// "child" and "button", so a change to either node there reaches more than one test.
TEST_F(OldFormatTest, ChildrenArePlacedFromTheParentsAnchor) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getContentSize(), Size(400, 300));
    Node* parent = layout->getSubNode("parent");
    ASSERT_NE(parent, nullptr);
    // Both lookups take the same name: one gives the node, the other the object that holds its
    // saved position. They are asserted before the pointers are followed below.
    ASSERT_NE(layout->getSubNode("child"), nullptr);
    ASSERT_NE(layout->getSubBase("child"), nullptr);
    // The 200 x 100 panel (anchor 0.5, 0.5) at (50, 60) in the 400 x 300 root: (250, 210).
    EXPECT_EQ(parent->getPosition(), Vec2(250, 210));
    EXPECT_EQ(parent->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getTag(), 7);
    // x 10, y 0 inside the 200 x 100 parent: (110, 50), also as the saved position.
    EXPECT_EQ(layout->getSubNode("child")->getPosition(), Vec2(110, 50));
    EXPECT_EQ(layout->getSubBase("child")->getSavedPosition(), Vec2(110, 50));
}

TEST_F(OldFormatTest, WidgetOptions) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    // "textures" and "texturesPng" differ in length: images are files.
    EXPECT_FALSE(layout->isSpriteFrameMode());
    EXPECT_EQ(layout->getSubNode("wrongCase"), nullptr);

    auto* child = layout->getSubSprite("child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getSpriteFileName(), "red.png");
    EXPECT_EQ(child->getContentSize(), Size(20, 20));
    EXPECT_TRUE(child->isFlippedX());
    // The removal test expects this 200 again on a node that nothing has animated, while playing
    // "walk" takes it to 100.
    EXPECT_EQ(child->getOpacity(), 200);
    EXPECT_FALSE(child->isVisible());  // "visible": 1 is not the literal true
    EXPECT_EQ(child->getName(), "child");

    Label* text = layout->getSubLabel("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Old");
    EXPECT_EQ(text->getDimensions(), Size(80, 20));
    EXPECT_EQ(text->getSystemFontSize(), 18);
    EXPECT_EQ(text->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(text->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(text->getTextColor(), Color4B(0, 255, 255, 255));

    QXButton* button = layout->getSubButton("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalFileName(), "blue.png");
    // A pressed image always switches the press effect off in this format.
    EXPECT_FALSE(button->getClickEffect());
}

TEST_F(OldFormatTest, AVerticalListIsFittedBelowItsTop) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    auto* list = dynamic_cast<QXVScrollLayer*>(layout->getSubNode("list"));
    ASSERT_NE(list, nullptr);
    // The item's top at 80 + 50 lies 30 above the 100-high list.
    ASSERT_NE(layout->getSubNode("item"), nullptr);
    // Lowering the item by those 30 turns its y of 80 into 50, and its top at 50 + 50 = 100 then
    // meets the top of the list.
    EXPECT_EQ(layout->getSubNode("item")->getPosition(), Vec2(50, 50));
    EXPECT_EQ(list->getItemCount(), 1);
}

TEST_F(OldFormatTest, FrameDurationsAndAnimationLength) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    const QXJsonAnimation* walk = layout->getJsonAnimation("walk");
    ASSERT_NE(walk, nullptr);
    // Nodes and actions are read as pairs under one index, so entry 0 of each belongs together:
    // the child and the action that moves it.
    ASSERT_EQ(walk->getNodeCount(), 1u);
    EXPECT_EQ(walk->getNode(0), layout->getSubNode("child"));
    EXPECT_EQ(walk->getAction(0)->getTag(), 21);
    auto* sequence = dynamic_cast<Sequence*>(walk->getAction(0));
    ASSERT_NE(sequence, nullptr);
    // Frames 0, 10, 25 at 0.1 s a frame id: 0, 1.0 and 1.5 s; the animation lasts 2.5 s.
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("walk"), 2.5f);
    EXPECT_FALSE(layout->isAnimationLoop("walk"));
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    EXPECT_EQ(layout->getAnimationDuration("absent"), 0);
    // A null name counts as an unknown animation here and gives 0; in the newer format it stands
    // for the whole timeline and gives that length.
    EXPECT_EQ(layout->getAnimationDuration(nullptr), 0);
    EXPECT_FALSE(layout->isAnimationLoop("absent"));
    EXPECT_EQ(layout->getJsonAnimation("absent"), nullptr);  // a lookup adds nothing

    // Every node timeline unregistered: stored without pairs, lasting 0.
    const QXJsonAnimation* ghost = layout->getJsonAnimation("ghost");
    // An animation with nothing to play is still found by name, unlike "absent" above: the caller
    // gets a record with zero nodes, not null.
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getNodeCount(), 0u);
    EXPECT_EQ(ghost->getDuration(), 0);
}

TEST_F(OldFormatTest, PlayingMovesTheNodeFromTheParentsAnchor) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    Node* child = layout->getSubNode("child");
    // The return value is a timeline and this format has none, so null comes back although the
    // animation has started; isAnimationPlaying is what tells.
    EXPECT_EQ(layout->playAnimation("walk", false, true, nullptr, nullptr), nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("walk"));
    stepSeconds(1.0f);  // through the 1 s frame 10 (eased back out)
    // x is the parent's anchor at 100 plus 20. The wide tolerance allows for steps that do not
    // land exactly on the one-second mark; after the end the position is checked to 0.01.
    EXPECT_NEAR(child->getPositionX(), 120, 0.5f);
    // 1.0 + 1.6 = 2.6 s runs past the 2.5 s length, so the node rests on its last frame: (100 +
    // 30, 50 + 5).
    stepSeconds(1.6f);
    EXPECT_NEAR(child->getPositionX(), 130, 0.01f);
    EXPECT_NEAR(child->getPositionY(), 55, 0.01f);
    EXPECT_FLOAT_EQ(child->getScaleX(), 2);
    EXPECT_EQ(child->getOpacity(), 100);
    EXPECT_FALSE(layout->isAnimationPlaying("walk"));

    // Played again while running with stop-all-first false, it starts over.
    layout->playAnimation("walk", false, false, nullptr, nullptr);
    stepSeconds(0.5f);
    layout->playAnimation("walk", false, false, nullptr, nullptr);
    stepFrames(1);
    // Half a second into the 1 s move, the back-out ease has already carried x slightly past 120
    // (about 1.09 x 10 beyond 110). One frame after a restart x is back near 110, so the limit of
    // 112 tells a fresh start from a run that carried on.
    EXPECT_LT(child->getPositionX(), 112);
    layout->stopAnimation("walk");
    EXPECT_FALSE(layout->isAnimationPlaying("walk"));
}

TEST_F(OldFormatTest, TweenTypesPickTheEases) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getJsonAnimation("walk"), nullptr);
    auto* sequence = dynamic_cast<Sequence*>(layout->getJsonAnimation("walk")->getAction(0));
    ASSERT_NE(sequence, nullptr);
    // There is one step per frame, in frame order, and the count is asserted before the steps are
    // indexed. A step without an ease is a bare Spawn, while an eased one has the ease as its
    // outermost action, which is why the casts can tell them apart.
    ASSERT_EQ(sequence->getActions().size(), 3u);
    EXPECT_NE(dynamic_cast<Spawn*>(sequence->getActions()[0]), nullptr);         // tweenType absent
    EXPECT_NE(dynamic_cast<EaseBackOut*>(sequence->getActions()[1]), nullptr);   // 23
    // These frames carry no position or other property, only a tween type, and still give one step
    // each: steps[0] to steps[4] match frame ids 1 to 5.
    writeLayout("tweens.json", R"({"widgetTree": {"classname": "Panel", "options": {"classname": "Panel"},
        "children": [{"classname": "Panel", "options": {"classname": "Panel", "name": "n"}}]},
      "animation": {"actionlist": [{"name": "a", "actionnodelist": [{"name": "n", "actionframelist": [
        {"frameid": 1, "tweenType": 22}, {"frameid": 2, "tweenType": 24}, {"frameid": 3, "tweenType": 28},
        {"frameid": 4, "tweenType": -1}, {"frameid": 5, "tweenType": 1}]}]}]}})");
    auto* tweens = load<QXLayerJson1x>("tweens.json");
    ASSERT_NE(tweens, nullptr);
    ASSERT_NE(tweens->getJsonAnimation("a"), nullptr);
    auto* tweened = dynamic_cast<Sequence*>(tweens->getJsonAnimation("a")->getAction(0));
    ASSERT_NE(tweened, nullptr);
    const auto& steps = tweened->getActions();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_NE(dynamic_cast<EaseElasticIn*>(steps[0]), nullptr);
    EXPECT_NE(dynamic_cast<EaseBackInOut*>(steps[1]), nullptr);
    // Types 28 and -1 select no ease, so the spawn is left unwrapped, as when tweenType is absent.
    EXPECT_NE(dynamic_cast<Spawn*>(steps[2]), nullptr);
    EXPECT_NE(dynamic_cast<Spawn*>(steps[3]), nullptr);
    EXPECT_NE(dynamic_cast<EaseSineIn*>(steps[4]), nullptr);
}

TEST_F(OldFormatTest, ALoopingAnimationOfZeroLengthDoesNotHang) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    layout->playAnimation("spin", true, false, nullptr, nullptr);
    stepFrames(3);  // returns: the zero-length body runs once per frame
    ASSERT_NE(layout->getSubNode("button"), nullptr);
    EXPECT_FLOAT_EQ(layout->getSubNode("button")->getRotation(), 45);
    // A looping animation has no end of its own: it still counts as playing after its body has
    // run, until it is stopped.
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
}

TEST_F(OldFormatTest, AnimationsStaySafeAfterTheirNodeIsRemoved) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    Node* child = layout->getSubNode("child");
    Node* button = layout->getSubNode("button");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(button, nullptr);
    // Taken before the removal, as the value the node must still have after playing and after
    // stopping.
    const Vec2 placed = child->getPosition();
    child->removeFromParentAndCleanup(true);
    // Carries out the pending releases now; otherwise they could lower the reference count between
    // the two readings this test compares.
    AutoreleasePool::getInstance()->clear();
    stepFrames(1);
    // The layout's records keep the removed node alive, off the stage.
    ASSERT_FALSE(child->isRunning());
    const unsigned held = child->getReferenceCount();

    layout->playAllAnimation(true, false, nullptr, nullptr);
    // Three seconds exceed the 2.5 s of "walk", so had it acted on the removed node, x would be
    // 130, the scale 2 and the opacity 100.
    stepSeconds(3);
    // "walk" plays nothing on the removed node: it stays as the layout placed it.
    EXPECT_EQ(child->getPosition(), placed);
    EXPECT_FLOAT_EQ(child->getScaleX(), 1);
    EXPECT_EQ(child->getOpacity(), 200);
    // The rest of the layout still plays.
    EXPECT_FLOAT_EQ(button->getRotation(), 45);
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));

    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("walk"));
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
    // Stopping let go of every reference playing took: the records hold the node as before, and
    // freeing the layout frees it once.
    EXPECT_EQ(child->getReferenceCount(), held);
    // One more frame shows that no action left behind moves the node after the stop.
    stepFrames(1);
    EXPECT_EQ(child->getPosition(), placed);
}

TEST_F(OldFormatTest, TimelineOperationsAreNotOffered) {
    auto* layout = load<QXLayerJson1x>("old_widgets.json");
    ASSERT_NE(layout, nullptr);
    bool called = false;
    auto callback = [&called](QXActionTimeline*) { called = true; };
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    EXPECT_EQ(layout->playAnimationOnly("walk", false, false, nullptr, callback), nullptr);
    EXPECT_EQ(layout->playAnimationFramesOnly("walk", false, false, nullptr, callback), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(layout, "walk", false, false, callback), nullptr);
    // This check has to come before playAllAnimation, which does start "walk" while also returning
    // null.
    EXPECT_FALSE(layout->isAnimationPlaying("walk"));  // playAnimationOnly started nothing
    EXPECT_EQ(layout->playAllAnimation(false, false, nullptr, callback), nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("walk"));
    // The callback takes a timeline and this format has none to pass, so it stays uncalled even
    // when playAllAnimation starts something.
    EXPECT_FALSE(called);
}

}  // namespace
