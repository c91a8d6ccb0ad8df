// Parallax layers: children placed by their ratios as the node moves, and the visit offset.
#include <gtest/gtest.h>

#include "engine/scene/ParallaxNode.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::stepFrames;

namespace {

// Nests scene, holder and parallax node, so that a test can change the absolute position through
// the parent as well as through the node itself.
class ParallaxNodeTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _scene = runEmptyScene();
        _holder = Node::create();
        _scene->addChild(_holder);
        _parallax = ParallaxNode::create();
        _holder->addChild(_parallax);
    }
    void TearDown() override {
        // The offset is static and shared by all parallax nodes; left set, it would shift the
        // children in later tests.
        ParallaxNode::setVisitPositionOffset(Vec2::ZERO);
        EngineTest::TearDown();
    }

    Scene* _scene = nullptr;
    Node* _holder = nullptr;
    ParallaxNode* _parallax = nullptr;
};

TEST_F(ParallaxNodeTest, ChildrenMoveByTheirRatiosOfTheAbsolutePosition) {
    Node* far = Node::create();      // half speed horizontally, fixed to the node vertically
    Node* screen = Node::create();   // does not move on screen
    Node* plain = Node::create();
    _parallax->addChild(far, -1, Vec2(0.5f, 1), Vec2(10, 20));
    _parallax->addChild(screen, 0, Vec2(0, 0), Vec2(5, 5));
    plain->setPosition(7, 7);
    _parallax->addChild(plain);
    EXPECT_EQ(far->getPosition(), Vec2(10, 20)) << "placed when added";
    EXPECT_EQ(far->getLocalZOrder(), -1);

    _parallax->setPosition(100, 50);
    _holder->setPosition(30, 0);  // absolute (130, 50)
    stepFrames(1);
    // A child's place is its offset plus the absolute position times (ratio - 1). For x that is 10
    // + 130 * (0.5 - 1) = -55; for y a ratio of 1 leaves the offset, 20.
    EXPECT_EQ(far->getPosition(), Vec2(10 - 65, 20));
    EXPECT_EQ(far->convertToWorldSpace(Vec2::ZERO), Vec2(10 + 65, 20 + 50));
    // Ratio 0 cancels the whole move: locally 5 - 130 = -125, and the node's 130 brings it back to
    // 5.
    EXPECT_EQ(screen->convertToWorldSpace(Vec2::ZERO), Vec2(5, 5));
    EXPECT_EQ(plain->getPosition(), Vec2(7, 7)) << "ordinary children are left alone";

    Vec2 ratio, offset;
    ASSERT_TRUE(_parallax->getChildRatio(far, &ratio, &offset));
    EXPECT_EQ(ratio, Vec2(0.5f, 1));
    EXPECT_FALSE(_parallax->getChildRatio(plain, nullptr, nullptr));
    _parallax->removeChild(far);
    // Removing a child also drops its stored ratio.
    EXPECT_FALSE(_parallax->getChildRatio(far, nullptr, nullptr));
    _parallax->setPosition(0, 0);
    stepFrames(1);
    // Only the holder's 30 is left in the absolute position.
    EXPECT_EQ(screen->getPosition(), Vec2(5 - 30, 5));
}

TEST_F(ParallaxNodeTest, TheVisitOffsetKeepsTheArrangementWhileTheNodeIsDrawnElsewhere) {
    Node* far = Node::create();
    _parallax->addChild(far, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    _holder->setPosition(200, 100);
    stepFrames(1);
    const Vec2 onScreen = far->getPosition();
    // Half of (200, 100), taken backwards: the ratio of 0.5 less 1 is -0.5.
    EXPECT_EQ(onScreen, Vec2(-100, -50));

    // As a capture does: the holder moved to the origin, the offset cancelling the move.
    _holder->setPosition(0, 0);
    ParallaxNode::setVisitPositionOffset(Vec2(200, 100));
    EXPECT_EQ(ParallaxNode::getVisitPositionOffset(), Vec2(200, 100));
    // Visited directly, without a renderer or a frame: the visit itself places the children, from
    // (0, 0) plus the offset of (200, 100).
    _holder->visit(nullptr, Mat4::IDENTITY, kFlagTransformDirty);
    EXPECT_EQ(far->getPosition(), onScreen);
    ParallaxNode::setVisitPositionOffset(Vec2::ZERO);
    _holder->setPosition(200, 100);
    stepFrames(1);
    EXPECT_EQ(far->getPosition(), onScreen);
    // Without the offset the layer would have shifted.
    _holder->setPosition(0, 0);
    stepFrames(1);
    EXPECT_EQ(far->getPosition(), Vec2::ZERO);
}

}  // namespace
