// The mix-in's node services: fades and their codes, colour, opacity, enable and grey down the
// subtree, saved properties, following, cloning and the ready-made and instant actions.
#include <cmath>
#include <string>
#include <vector>

#include "ToolkitTestNodes.h"
#include "engine/base/Random.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"
#include "support/GlTestContext.h"
#include "toolkit/QXActionDelayTimeRandom.h"
#include "toolkit/QXActionSetUserTag.h"
#include "toolkit/QXActionSetZOrder.h"
#include "toolkit/QXActionShow.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXSpriteShader.h"

using namespace toolkit_test;
using engine::Node;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class QXBaseServicesTest : public ToolkitTest {};

// Tests that draw-capable nodes take part in: a current GL context (skipped without one).
class QXBaseGlServicesTest : public ToolkitTest {
protected:
    // The context is made current before the base set-up, so whatever that creates can already use
    // GL. GTEST_SKIP returns from here, which leaves the base set-up and the test body unrun.
    void SetUp() override {
        engine::EglContext* context = testing_support::sharedGlContext();
        if (!context) GTEST_SKIP() << "no GL ES 2 context on this machine";
        context->makeCurrent();
        ToolkitTest::SetUp();
    }
    // The tests compare programs by pointer, so this fetches the state by name, the same way for
    // the sprites and for the expected value.
    static engine::GLProgramState* standardState() {
        return engine::GLProgramState::getOrCreateWithGLProgramName(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }
    // A node without a program state gives null instead of a crash, so a failed expectation is
    // reported as a mismatch.
    static engine::GLProgram* programOf(Node* node) {
        return node->getGLProgramState() ? node->getGLProgramState()->getGLProgram() : nullptr;
    }
    // A toolkit sprite stand-in that draws with the standard program, as sprites do.
    TestSprite* drawingSprite(Node* parent) {
        // The sprite gets its program before it joins the parent, so a later grey switch finds
        // something to replace. The parent owns the sprite; the returned pointer is only borrowed.
        auto* s = TestSprite::create();
        s->setGLProgramState(standardState());
        parent->addChild(s);
        return s;
    }
};

// Gives the corners of the content box after every ancestor's position, scale and rotation. The
// order is fixed by local corner, so two nodes can be compared index by index, and a flipped or
// turned copy would not match.
std::vector<Vec2> worldCorners(Node* node) {
    const engine::Size& s = node->getContentSize();
    std::vector<Vec2> out;
    for (Vec2 c : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)})
        out.push_back(node->convertToWorldSpace(c));
    return out;
}

}  // namespace

// Each row runs the same hidden layer with a toolkit child and a plain child through one fade
// code. The start values are checked before any frame runs, the end values after delay and fade
// together.
TEST_F(QXBaseServicesTest, FadeCodesPickTheTargetAndAreCarriedToChildrenOfANonCascadingLayer) {
    struct Case {
        int code;
        int depth;
        uint8_t toolkitStart, toolkitEnd;
        uint8_t plainStart, plainEnd;
        bool childrenShown;
    };
    // Columns are the code, the depth, the start and end opacity of the toolkit child, the same
    // for the plain child, and whether both children end visible. Codes below zero start from 0,
    // while a plain target such as 128 starts from the present 100. For -3 the low byte is 256 - 3
    // = 253.
    const Case cases[] = {
        {-1, 1, 0, 100, 0, 100, true},     // the current opacity
        {-2, 1, 0, 180, 0, 255, true},     // the saved opacity; a plain child has none: 255
        {128, 1, 100, 128, 100, 128, true},
        {-3, 1, 0, 253, 0, 253, true},     // another negative value: its low byte, from 0
        {128, 0, 100, 128, 100, 128, false},  // no show below the given depth
    };
    for (const Case& c : cases) {
        auto* layer = addNode<TestLayer>({400, 300});
        layer->setOpacity(100);
        layer->setVisible(false);
        auto* sprite = TestSprite::create();
        Node* plain = Node::create();
        for (Node* child : {static_cast<Node*>(sprite), plain}) {
            child->setOpacity(100);
            child->setVisible(false);
            layer->addChild(child);
        }
        // The two saved values are what code -2 reads. The layer's own 180 is not lent to the
        // plain child, which ends at 255.
        sprite->setSavedOpacity(180);
        layer->setSavedOpacity(180);

        layer->runActionFadeTo(0.5f, c.code, 0.2f, true, c.depth, true);
        EXPECT_EQ(sprite->getOpacity(), c.toolkitStart) << "code " << c.code;
        EXPECT_EQ(plain->getOpacity(), c.plainStart) << "code " << c.code;
        // 0.1 s is less than either time passed to the fade, so the layer must still be hidden.
        // The next 0.7 s brings the total to 0.8 s, past the 0.5 + 0.2 s the fade needs.
        stepSeconds(0.1f);
        EXPECT_FALSE(layer->isVisible());
        stepSeconds(0.7f);
        EXPECT_TRUE(layer->isVisible());
        // The layer started at 100 as well, so only the rows that end at another value, such as
        // 128 or 253, could reveal a fade of the layer itself.
        EXPECT_EQ(layer->getOpacity(), 100) << "a non-cascading layer is not faded itself";
        EXPECT_EQ(sprite->getOpacity(), c.toolkitEnd) << "code " << c.code;
        EXPECT_EQ(plain->getOpacity(), c.plainEnd) << "code " << c.code;
        EXPECT_EQ(sprite->isVisible(), c.childrenShown);
        EXPECT_EQ(plain->isVisible(), c.childrenShown);
        // Taking the layer out gives the next row a scene without leftovers or running fades from
        // this one.
        layer->removeFromParent();
    }
}

// The layer does not cascade its opacity, so the fade has to run on the children while the layer
// only waits to be hidden.
TEST_F(QXBaseServicesTest, FadeOutOfALayerHidesItAfterTheFadeAndFadesOnlyVisibleChildren) {
    auto* layer = addNode<TestLayer>({400, 300});
    auto* sprite = TestSprite::create();
    Node* shown = Node::create();
    Node* hidden = Node::create();
    hidden->setVisible(false);
    // 100 differs both from the default 255 and from the faded 0, so any touch on the hidden child
    // would show.
    hidden->setOpacity(100);
    for (Node* n : {static_cast<Node*>(sprite), shown, hidden}) layer->addChild(n);

    layer->runActionFadeOut(0.3f, 0.2f, true, 0, false);
    // Fade and delay add up to 0.5 s: at 0.45 s the layer is still visible, at 0.55 s it is
    // hidden.
    stepSeconds(0.45f);
    EXPECT_TRUE(layer->isVisible());
    stepSeconds(0.1f);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_TRUE(sprite->isVisible()) << "depth 0: the toolkit child is not hidden";
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_FALSE(shown->isVisible()) << "plain children hide by the caller's flag";
    EXPECT_EQ(hidden->getOpacity(), 100);
}

// Two chains of the same depth show where the walk ends: it passes through the toolkit sprite to
// its plain child, but sets the plain node without going below it.
TEST_F(QXBaseServicesTest, OpacityAndColourGoDownUnlessTheNodeCascades) {
    auto* layer = addNode<TestLayer>({400, 300});
    auto* sprite = TestSprite::create();
    Node* underSprite = Node::create();
    Node* plain = Node::create();
    Node* underPlain = Node::create();
    layer->addChild(sprite);
    sprite->addChild(underSprite);
    layer->addChild(plain);
    plain->addChild(underPlain);

    layer->setOpacityAndChildren(128);
    layer->setColorAndChildren(engine::Color3B::RED);
    for (Node* n : {static_cast<Node*>(layer), static_cast<Node*>(sprite), underSprite, plain}) {
        EXPECT_EQ(n->getOpacity(), 128);
        EXPECT_EQ(n->getColor(), engine::Color3B::RED);
    }
    EXPECT_EQ(underPlain->getOpacity(), 255) << "plain children are set, not walked";

    // With cascading on, the layer's opacity already applies to what is below it, so writing it
    // into the children too would count it twice. The sprite therefore keeps the 128 from the
    // earlier call.
    layer->setCascadeOpacityEnabled(true);
    layer->setOpacityAndChildren(50);
    EXPECT_EQ(layer->getOpacity(), 50);
    EXPECT_EQ(sprite->getOpacity(), 128);
}

// A toolkit node below a plain one is out of reach, since the walk only continues through toolkit
// nodes. Anyone placing such a node must switch it separately.
TEST_F(QXBaseServicesTest, EnableRecursionStopsAtPlainNodes) {
    auto* layer = addNode<TestLayer>({400, 300});
    Node* plain = Node::create();
    layer->addChild(plain);
    auto* belowPlain = TestSprite::create();
    plain->addChild(belowPlain);
    auto* child = TestSprite::create();
    layer->addChild(child);
    auto* grandchild = TestSprite::create();
    child->addChild(grandchild);

    // Saving must come before the disabling: restoring gives back whatever was saved, and a later
    // save would have stored the disabled state.
    layer->saveCurrentEnabled(true);
    layer->setEnabled(false, true);
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_TRUE(belowPlain->isEnabled());

    layer->restoreSavedEnabled(true);
    EXPECT_TRUE(child->isEnabled());
    EXPECT_TRUE(grandchild->isEnabled());

    // The grandchild still holds the true stored by the recursive save above, so it shows that
    // this setter does not reach it.
    layer->setSavedEnabled(false, true);  // one level only
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());
}

// Covers both ways back to the saved values: at once, with a duration of 0 or a call that takes
// none, and as an action that needs frames to run.
TEST_F(QXBaseServicesTest, SavedPropertiesRestoreExactlyAtOnceOrOverTheDuration) {
    auto* node = addNode({400, 300});
    node->setScale(1.2f, 0.8f);
    node->setGlobalZOrder(2.7f);
    node->setRotation(30);
    node->setOpacity(90);
    node->setLocalZOrder(4);
    node->saveCurrentProperties();
    // The saved global order is a whole number: 2.7 loses its fraction, so the restore further
    // down gives 2.0 and not the original value.
    EXPECT_EQ(node->getSavedGlobalZOrder(), 2);

    node->setScale(3);
    node->setGlobalZOrder(9);
    node->setPosition(0, 0);
    node->setRotation(0);
    node->setOpacity(255);
    node->setLocalZOrder(0);
    // No frame is stepped between these restores and the checks, so a duration of 0 must write the
    // value directly and not through an action.
    node->restoreSavedScale(0);
    node->restoreSavedGlobalZOrder();
    node->restoreSavedZOrder();
    EXPECT_EQ(node->getScaleX(), 1.2f);
    EXPECT_EQ(node->getScaleY(), 0.8f);
    EXPECT_EQ(node->getGlobalZOrder(), 2.0f);
    EXPECT_EQ(node->getLocalZOrder(), 4);

    // Only the scale has to be disturbed again. Position, rotation and opacity still hold the
    // values set above, because nothing has restored them yet.
    node->setScale(3);
    node->restoreSavedScale(0.3f);
    node->restoreSavedPosition(0.3f);
    node->restoreSavedRotation(0.3f);
    node->restoreSavedOpacity(0.3f);
    // Half of the 0.3 s: the scale must still be on its way from 3 to 1.2. The four restores run
    // side by side, so the second half finishes them all.
    stepSeconds(0.15f);
    EXPECT_GT(node->getScaleX(), 1.2f);
    stepSeconds(0.15f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.8f);
    EXPECT_EQ(node->getPosition(), Vec2(400, 300));
    EXPECT_FLOAT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getOpacity(), 90);
}

// Home is the position the node has when the call is made. Moving in starts at home plus the
// offset, 300 - 200 = 100, and ends at home; moving out heads for the offset and ends by jumping
// back, so a later move starts from the right place.
TEST_F(QXBaseServicesTest, MoveInShowsTheNodeAfterTheDelayAndMoveOutLeavesItHiddenAtHome) {
    auto* in = addNode({400, 300});
    in->runActionMoveIn(0.3f, Vec2(0, -200), 0.5f);
    EXPECT_FALSE(in->isVisible());
    EXPECT_EQ(in->getPosition(), Vec2(400, 100));
    // At 60 frames a second the 0.5 s delay is 30 frames, so the node is hidden at frame 29 and
    // shown by frame 31. The move covers 200 units in 18 frames, about 11 each, which keeps the
    // position under 150 just after the start.
    stepFrames(29);
    EXPECT_FALSE(in->isVisible());
    stepFrames(2);
    EXPECT_TRUE(in->isVisible());
    EXPECT_GT(in->getPositionY(), 100);
    EXPECT_LT(in->getPositionY(), 150);
    stepSeconds(0.3f);
    EXPECT_EQ(in->getPosition(), Vec2(400, 300));

    auto* out = addNode({400, 300});
    out->runActionMoveOut(0.2f, Vec2(100, 0));
    // Six of the move's twelve frames, so the node is between home and the offset and still
    // visible.
    stepFrames(6);
    EXPECT_GT(out->getPositionX(), 400);
    EXPECT_TRUE(out->isVisible());
    stepSeconds(0.2f);
    EXPECT_FALSE(out->isVisible());
    EXPECT_EQ(out->getPosition(), Vec2(400, 300));
}

TEST_F(QXBaseServicesTest, DelayRepeatAndRemoveHelpers) {
    auto* node = addNode({400, 300});
    // The last helper removes the node from its parent, which gives up the parent's reference.
    // This one keeps the node alive for the final check.
    engine::RefPtr<Node> keep(node);
    int calls = 0;
    // Even a delay of 0 waits for the next frame; the callback never runs inside the call, so a
    // caller can finish its own work first.
    node->runActionDelay(0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    stepFrames(1);
    EXPECT_EQ(calls, 1);

    // The cancelled callback would add 100, so a stop that failed cannot be mistaken for a second
    // run of the first one. The returned action can be tagged because it is already running on the
    // node.
    engine::Action* cancelled = node->runActionDelay(0.1f, [&] { calls += 100; });
    cancelled->setTag(77);
    node->stopActionByTag(77);
    int repeats = 0;
    node->runActionRepeat(0.1f, 3, [&] { ++repeats; });
    // Long enough for the cancelled 0.1 s delay and for more than three repeats, so the count of 3
    // shows that the repeating stops by itself.
    stepSeconds(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(repeats, 3);

    node->runActionDelayRemoveSelf(0.1f);
    stepSeconds(0.05f);
    EXPECT_EQ(node->getParent(), scene);
    stepSeconds(0.1f);
    EXPECT_EQ(node->getParent(), nullptr);
}

// Target and follower have different parents, so the target's position must go through world space
// into the follower's parent. The offset is added there and is not scaled by the target's side.
TEST_F(QXBaseServicesTest, FollowKeepsTheOffsetInTheParentSpaceUntilStopped) {
    Node* otherParent = Node::create();
    otherParent->setPosition(100, 50);
    otherParent->setScale(2);
    scene->addChild(otherParent);
    auto* target = addNode({10, 10}, otherParent);  // world (120, 70)
    target->setScale(1.5f);
    Node* ownParent = Node::create();
    ownParent->setPosition(200, 0);
    scene->addChild(ownParent);
    auto* follower = addNode({0, 0}, ownParent);

    follower->followNode(target, Vec2(10, 0), true, false);
    stepFrames(1);
    // The target is at world (100 + 2 * 10, 50 + 2 * 10) = (120, 70). Less the parent's 200, plus
    // the offset of 10, that gives x = -70. The scale is followed too: 2 * 1.5 = 3.
    EXPECT_EQ(follower->getPosition(), Vec2(-70, 70));
    EXPECT_FLOAT_EQ(follower->getScaleX(), 3.0f);
    target->setPosition(20, 10);  // world (140, 70)
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(-50, 70));

    // Following null ends the following and leaves the node where it is. Had it gone on, the
    // target's next move would have put it at (-90, 50).
    follower->followNode(nullptr);
    target->setPosition(0, 0);
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(-50, 70));
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
}

TEST_F(QXBaseServicesTest, SixArgumentRestoreDisablesMovesBackEnablesThenCalls) {
    auto* layer = addNode<TestLayer>({400, 300});
    auto* child = TestSprite::create();
    layer->addChild(child);
    layer->saveCurrentPosition();
    layer->setPosition(0, 0);
    bool called = false;
    // The callback checks the child itself, because the order matters: the subtree must be enabled
    // again before the caller's code runs. The flag is captured by reference, so the action has to
    // finish before the test returns.
    layer->restoreSavedPosition(0.3f, false, true, true, 0.5f, [&] {
        called = true;
        EXPECT_TRUE(child->isEnabled());
    });
    stepFrames(1);
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    // With the frame before, 29 of the delay's 30 frames have passed, so the layer is disabled but
    // has not moved. The next 0.35 s covers the rest of the delay and the 0.3 s move.
    stepFrames(28);  // still waiting
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(called);
    stepSeconds(0.35f);
    EXPECT_EQ(layer->getPosition(), Vec2(400, 300));
    EXPECT_TRUE(called);
    EXPECT_TRUE(layer->isEnabled());
}

// The show action is given a node and acts on that one, while the order and tag actions act on the
// node that runs them. All are instant, so the whole sequence is done within one frame.
TEST_F(QXBaseServicesTest, InstantActionsActOnTheGivenNodeOrTheTargetsMixIn) {
    auto* node = addNode({400, 300});
    Node* other = Node::create();
    other->setVisible(false);
    scene->addChild(other);
    Node* plain = Node::create();
    scene->addChild(plain);

    node->runAction(engine::Sequence::create(QXActionShow::create(other), QXActionSetZOrder::create(5),
                                             QXActionSetUserTag::create(2.5f)));
    plain->runAction(QXActionSetUserTag::create(3));  // no mix-in: nothing happens
    stepFrames(1);
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getLocalZOrder(), 5);
    EXPECT_EQ(node->getUserTag(), 2.5f);
}

TEST_F(QXBaseServicesTest, RandomDelayDrawsAFreshLengthInItsRangeAtEveryStart) {
    // A fixed seed makes the drawn lengths the same in every run of the test, so the inequality
    // checks at the end cannot fail by chance.
    engine::Random::seed(7);
    auto* node = addNode({400, 300});
    // The reference keeps the one action alive after the node has finished with it, so all three
    // runs restart the same object. New objects would not show that the length is drawn at the
    // start and not at creation.
    engine::RefPtr<QXActionDelayTimeRandom> wait(QXActionDelayTimeRandom::create(1, 2));
    std::vector<float> lengths;
    for (int run = 0; run < 3; ++run) {
        node->runAction(wait.get());
        // Read before any frame is stepped: the length is already drawn when the action is handed
        // to the node.
        lengths.push_back(wait->getDuration());
        int frames = 0;
        // The longest wait is just under 2 s, or 120 frames, so the limit of 200 is only reached
        // if the action never ends.
        while (node->getNumberOfRunningActions() > 0 && frames < 200) {
            stepFrames(1);
            ++frames;
        }
        EXPECT_GE(lengths.back(), 1.0f);
        EXPECT_LT(lengths.back(), 2.0f);
        // An action can only end on a whole frame, so the measured time may differ from the drawn
        // length by up to one frame.
        EXPECT_NEAR(frames / 60.0f, lengths.back(), 1.0f / 60.0f + 1e-4f);
    }
    EXPECT_NE(lengths[0], lengths[1]);
    EXPECT_NE(lengths[1], lengths[2]);
}

TEST_F(QXBaseServicesTest, UserSlotsAndTypesOfNodes) {
    auto* node = addNode({400, 300});
    EXPECT_EQ(node->getUserTag(), -1.0f);
    Node* object = Node::create();
    // Counts are compared with this starting value and not with a fixed number, so references held
    // elsewhere do not matter.
    unsigned before = object->getReferenceCount();
    node->setUserRef(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    node->setUserRef(object);  // the same object again keeps one reference
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    // Setting null gives the slot's reference back, so the count returns to where it began.
    node->setUserRef(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);

    // The type query accepts any node, including null and nodes without the mix-in, and answers
    // both with the none type, so callers need no check of their own.
    EXPECT_EQ(QXBase::nodeQXInstanceType(node), QXInstanceTypeSprite);
    EXPECT_EQ(QXBase::nodeQXInstanceType(TestLayer::create()), QXInstanceTypeLayer);
    EXPECT_EQ(QXBase::nodeQXInstanceType(scene), QXInstanceTypeNone);
    EXPECT_EQ(QXBase::nodeQXInstanceType(nullptr), QXInstanceTypeNone);
    EXPECT_EQ(QXBase::convertToQXBase(node)->nodeInstance(), node);
}

// ---------------------------------------------------------------- with GL

TEST_F(QXBaseGlServicesTest, GreyGoesDownToToolkitChildrenAndPlainSpritesButNotThroughPlainNodes) {
    // The tree holds one child of each kind: a toolkit sprite, a plain sprite, and a plain node
    // with a toolkit sprite below it. The last must keep its program, since the walk does not pass
    // through plain nodes.
    auto* layer = addNode<TestLayer>({400, 300});
    auto* sprite = drawingSprite(layer);
    engine::Sprite* plainSprite = engine::Sprite::create();
    layer->addChild(plainSprite);
    Node* plain = Node::create();
    layer->addChild(plain);
    auto* belowPlain = drawingSprite(plain);
    engine::GLProgram* standard = standardState()->getGLProgram();

    layer->setGrayEnabled(true, true);
    engine::GLProgram* gray = QXSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(layer->isGrayEnabled());
    EXPECT_EQ(layer->getGLProgramState(), nullptr) << "a layer draws nothing itself";
    EXPECT_EQ(programOf(sprite), gray);
    EXPECT_EQ(programOf(plainSprite), gray);
    EXPECT_EQ(programOf(belowPlain), standard);
    EXPECT_EQ(QXSpriteShader::getShader("gray"), gray);

    // Turning one child back by itself leaves it out of step with its layer, which still counts as
    // grey. The repeated call on the layer must therefore not stop early because its own state is
    // unchanged.
    sprite->setGrayEnabled(false);
    EXPECT_EQ(programOf(sprite), standard);
    layer->setGrayEnabled(true, true);  // unchanged itself, but the children are visited again
    EXPECT_EQ(programOf(sprite), gray);

    // Un-greying gives the standard program back, not the one the node had before.
    sprite->setGrayEnabled(false);
    // The program is changed while grey is off, then grey goes on and off again. A remembered
    // program would bring the alpha-test one back, so the result tells the two behaviours apart.
    sprite->setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP));
    sprite->setGrayEnabled(true);
    layer->setGrayEnabled(false, true);
    EXPECT_EQ(programOf(sprite), standard);
    EXPECT_EQ(programOf(plainSprite), standard);
}

// The copy needs a different position, scale and rotation of its own to look the same under
// another parent. On screen the original has scale 1.5 * 0.8 = 1.2 and rotation 30 + 10 = 40, so
// under the new parent the copy needs 1.2 / 0.5 = 2.4 and 40 + 20 = 60. All scales are uniform, so
// no skew arises.
TEST_F(QXBaseGlServicesTest, CloneToNodeKeepsTheOnScreenBoxUnderScaledAndRotatedParents) {
    Node* from = Node::create();
    from->setPosition(300, 200);
    from->setScale(1.5f);
    from->setRotation(30);
    scene->addChild(from);
    auto* original = addNode({40, 20}, from);
    original->setScale(0.8f);
    original->setRotation(10);
    original->setLocalZOrder(7);
    original->setUserTag(4);
    original->setOnClick([](Node*, QXTouchEvent*) {});
    // Each child has its own tag, by which the copies are looked up below: the toolkit and the
    // engine sprite must come back as their own types, and the plain node must be left out.
    original->addChild(TestSprite::create(), 3, 11);
    original->addChild(engine::Sprite::create(), 2, 12);
    original->addChild(Node::create(), 1, 13);  // a plain node of no copied kind

    Node* to = Node::create();
    to->setPosition(900, 400);
    to->setScale(0.5f);
    to->setRotation(-20);
    scene->addChild(to);
    QXBase* copy = original->cloneToNode(to, QXBase::kKeepZOrder, true, true);
    ASSERT_NE(copy, nullptr);
    Node* copyNode = copy->nodeInstance();

    EXPECT_EQ(copyNode->getParent(), to);
    EXPECT_EQ(copyNode->getLocalZOrder(), 7);
    // Comparing world corners checks position, scale and rotation together. The small tolerance
    // allows for float rounding in the conversions between the two parents.
    std::vector<Vec2> expected = worldCorners(original), actual = worldCorners(copyNode);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << "corner " << i;
    }
    EXPECT_TRUE(copy->isClickAble());
    EXPECT_EQ(copy->getUserTag(), 4);
    EXPECT_NE(dynamic_cast<TestSprite*>(copyNode->getChildByTag(11)), nullptr);
    EXPECT_NE(dynamic_cast<engine::Sprite*>(copyNode->getChildByTag(12)), nullptr);
    EXPECT_EQ(copyNode->getChildByTag(13), nullptr);
}
