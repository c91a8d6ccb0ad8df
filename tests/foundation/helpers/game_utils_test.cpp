/*
 * Exercises the static game helpers: collision rectangles, hit tests, reparenting, blank-image
 * measuring, particle bursts, random draws, tool wobble, blinking, stored lists and distances.
 * Many geometry cases share a parent at (100, 50) with scale 2, so that world units and parent
 * units differ and a mix-up of the two changes the result. Timed helpers are started, stepped by
 * frames or seconds, and then read back through the node's properties and its running actions.
 */
#include <string>
#include <vector>

#include "HelpersTest.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "foundation/GameUtils.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "toolkit/QXSprite.h"

using namespace helpers_test;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Adds node and image builders to the shared fixture. The zero anchor in box makes a node's
// position its lower left corner, which keeps the expected rectangles easy to work out by hand.
class GameUtilsTest : public HelpersGlTest {
protected:
    // A plain node of the size at the position, anchored at its corner.
    static Node* box(Node* parent, const Vec2& position, const Size& size) {
        Node* node = Node::create();
        node->setAnchorPoint(Vec2::ZERO);
        node->setContentSize(size);
        node->setPosition(position);
        parent->addChild(node);
        return node;
    }
    // Parent at (100, 50) scaled 2, in the scene.
    Node* scaledParent() {
        Node* parent = Node::create();
        parent->setPosition(Vec2(100, 50));
        parent->setScale(2);
        scene->addChild(parent);
        return parent;
    }
    static void expectRect(const Rect& r, float x, float y, float w, float h) {
        EXPECT_NEAR(r.origin.x, x, 1e-3) << "x";
        EXPECT_NEAR(r.origin.y, y, 1e-3) << "y";
        EXPECT_NEAR(r.size.width, w, 1e-3) << "w";
        EXPECT_NEAR(r.size.height, h, 1e-3) << "h";
    }
    static engine::Image* pictureOf(int width, int height, uint8_t alpha) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        // Byte 3 of each four is the alpha; the colour bytes stay 255, so the images differ in
        // alpha alone.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = alpha;
        auto* image = new engine::Image();
        image->initWithRawData(rgba.data(), width, height, false);
        // The image belongs to the autorelease pool, so callers use it at once and do not release
        // it.
        image->autorelease();
        return image;
    }
};

}  // namespace

TEST_F(GameUtilsTest, CollisionRectangleTable) {
    Node* parent = scaledParent();
    // World rectangle of the child: origin (100 + 2*10, 50 + 2*10), size (2*20, 2*10).
    Node* child = box(parent, Vec2(10, 10), Size(20, 10));
    auto* sprite = QXSprite::create(solid("red.png", 20, 10, engine::Color4B(255, 0, 0, 255)), true);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(10, 10));
    parent->addChild(sprite);

    struct Row {
        Node* space;
        // Factors shrink the rectangle about its centre, in world units. Half of 40 x 20 is 20 x
        // 10, which shifts the origin by (10, 5): from (120, 70) to (130, 75), and in the parent
        // from (10, 10) to (20, 15). Zero leaves an empty rectangle at the centre.
        Size factors;
        Rect expected;
    };
    // With the parent as space only the origin moves into its space; the size stays in world units.
    const std::vector<Row> rows = {
        {nullptr, Size(1, 1), Rect(120, 70, 40, 20)},     {nullptr, Size(0.5f, 0.5f), Rect(130, 75, 20, 10)},
        {nullptr, Size(0, 0), Rect(140, 80, 0, 0)},       {parent, Size(1, 1), Rect(10, 10, 40, 20)},
        {parent, Size(0.5f, 0.5f), Rect(20, 15, 20, 10)}, {parent, Size(0, 0), Rect(30, 20, 0, 0)},
    };
    // The toolkit sprite has the same size, anchor and position as the plain node, so both must
    // give the same table.
    for (Node* node : {child, static_cast<Node*>(sprite)}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(node == child ? "plain node" : "toolkit sprite") + (row.space ? ", in parent" : "") +
                         ", factors " + std::to_string(row.factors.width));
            const Rect r = GameUtils::getCollideRectInNode(node, row.space, row.factors);
            expectRect(r, row.expected.origin.x, row.expected.origin.y, row.expected.size.width, row.expected.size.height);
        }
    }
    // A null node gives an empty rectangle at the origin.
    expectRect(GameUtils::getCollideRectInNode(nullptr, parent, Size(1, 1)), 0, 0, 0, 0);
}

TEST_F(GameUtilsTest, HitTestsCompareInTheTargetsParentSpace) {
    Node* parent = scaledParent();
    Node* target = box(parent, Vec2(10, 10), Size(20, 10));
    // Relative to the parent the target's rectangle starts at (10, 10) with its world size (40, 20):
    // x 10..50, y 10..30; shrunk to half, x 20..40, y 15..25. Its plain bounding box is x 10..30.
    Node* tool = box(scene, Vec2(190, 85), Size(4, 4));  // (45, 17.5) in the parent, size 4 x 4

    EXPECT_TRUE(GameUtils::isNodeIntersectOtherNode(tool, target, Size(1, 1), Size(1, 1)));
    // Halved, the target ends at x = 40, and the tool starts at 45.
    EXPECT_FALSE(GameUtils::isNodeIntersectOtherNode(tool, target, Size(1, 1), Size(0.5f, 0.5f)));
    // The second variant compares with the plain bounding box, which ends at x = 30, so the tool
    // misses it although the first variant reports a hit.
    EXPECT_FALSE(GameUtils::isNodeIntersectOtherNode2(tool, target, Size(1, 1)));
    EXPECT_TRUE(GameUtils::isNodeInsideOtherNode(tool, target, Size(1, 1)));
    // The factors apply to the target: at half size it no longer reaches the tool at 45.
    EXPECT_FALSE(GameUtils::isNodeInsideOtherNode(tool, target, Size(0.5f, 0.5f)));

    tool->setPosition(Vec2(150, 85));  // (25, 17.5): inside the plain box as well
    EXPECT_TRUE(GameUtils::isNodeIntersectOtherNode2(tool, target, Size(1, 1)));
    EXPECT_TRUE(GameUtils::isNodeInsideOtherNode(tool, target, Size(0.5f, 0.5f)));
    // 57.5 lies beyond the full rectangle's right edge at 50.
    tool->setPosition(Vec2(215, 85));  // (57.5, 17.5)
    EXPECT_FALSE(GameUtils::isNodeInsideOtherNode(tool, target, Size(1, 1)));
    EXPECT_FALSE(GameUtils::isNodeIntersectOtherNode(nullptr, target, Size(1, 1), Size(1, 1)));

    // The size argument of the point and touch tests has no effect.
    for (const Size& any : {Size(1, 1), Size(0, 0), Size(5, 5)}) {
        // The point is given in the space of the target's parent, where the plain box covers x
        // 10..30 and y 10..20.
        EXPECT_TRUE(GameUtils::isPointInsideNode(Vec2(15, 12), target, any));
        EXPECT_TRUE(GameUtils::isTouchInsideNode(touchAt(Vec2(130, 80)).get(), target, any));  // (15, 15) in the parent
        // World (170, 80) is (35, 15) in the parent: outside the plain box, yet inside the 40 x 20
        // rectangle of the collision tests. Touches are therefore tested against the plain box.
        EXPECT_FALSE(GameUtils::isTouchInsideNode(touchAt(Vec2(170, 80)).get(), target, any));
    }
}

TEST_F(GameUtilsTest, LayerChangeAtDelayZeroMovesAtOnceAndAnyOtherDelayOnALaterFrame) {
    Node* oldParent = box(scene, Vec2(5, 5), Size(10, 10));
    Node* newParent = scaledParent();
    // The second delay is far shorter than a frame, yet it must still take the delayed path; only
    // exactly zero moves the node inside the call.
    for (float delay : {0.0f, 0.0001f}) {
        SCOPED_TRACE(delay);
        Node* node = box(oldParent, Vec2(20, 10), Size(4, 4));
        node->setLocalZOrder(7);
        node->setTag(42);
        // A rotation of ten seconds is still running when the move is done, so a reparenting that
        // stopped actions would show.
        node->runAction(engine::RotateBy::create(10, 360));
        GameUtils::layerChange(node, newParent, delay);
        if (delay != 0) {
            EXPECT_EQ(node->getParent(), oldParent);
            // The position is taken when the move runs.
            oldParent->setPosition(Vec2(9, 9));
            stepFrames(1);
        }
        ASSERT_EQ(node->getParent(), newParent);
        // The world position must survive the change of parent. At delay zero the node is at world
        // (25, 15), which is (-37.5, -17.5) inside the new parent. On the delayed pass the old
        // parent has moved meanwhile, so the world position is (29, 19).
        const Vec2 world = newParent->convertToWorldSpace(node->getPosition());
        EXPECT_VEC2_NEAR(world, oldParent->getPosition().x + 20, oldParent->getPosition().y + 10, 1e-3);
        EXPECT_EQ(node->getLocalZOrder(), 7);
        EXPECT_EQ(node->getTag(), 42);
        // A count of one also shows that the delayed move leaves no action of its own behind on
        // the node.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "its actions keep running";
        oldParent->setPosition(Vec2(5, 5));
    }
}

TEST_F(GameUtilsTest, BlankShareSamplesEveryFourthPixelOfEveryFourthRow) {
    // Alpha up to 30 counts as blank, and 31 is the first value that does not.
    EXPECT_FLOAT_EQ(GameUtils::getImgBlankspace(pictureOf(1, 1, 30)), 1.0f);
    EXPECT_FLOAT_EQ(GameUtils::getImgBlankspace(pictureOf(1, 1, 31)), 0.0f);
    // 5 x 5 has the samples (0,0), (4,0), (0,4) and (4,4); one opaque sample leaves 3 of 4 blank,
    // and a pixel between samples does not count.
    engine::Image* image = pictureOf(5, 5, 0);
    // The offset is (row * width + column) * 4 + 3, here 99, the last byte of the 100-byte image.
    // The next write hits pixel (1, 1), which lies between samples.
    image->getData()[(4 * 5 + 4) * 4 + 3] = 255;
    image->getData()[(1 * 5 + 1) * 4 + 3] = 255;
    EXPECT_FLOAT_EQ(GameUtils::getImgBlankspace(image), 0.75f);
    // Nothing painted at all: all blank rather than 0 / 0.
    engine::Image empty;
    EXPECT_FLOAT_EQ(GameUtils::getImgBlankspace(&empty), 1.0f);
}

TEST_F(GameUtilsTest, ParticleBurstsGoToTheNodesParentOrUnderTheNodeByName) {
    Node* parent = scaledParent();
    // The tilt has no effect on the first burst's position, which is worked out inside the parent,
    // but the named burst below has to cancel it.
    parent->setRotation(30);
    Node* node = box(parent, Vec2(10, 20), Size(4, 4));

    ParticleSystemQuadEx* burst = GameUtils::playParticle(node, "particles/star.plist", Vec2(3, 4), 5, false);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), parent);
    EXPECT_EQ(burst->getLocalZOrder(), 5);
    // The node's position plus the offset: (10 + 3, 20 + 4), with no scaling since both are in the
    // parent's units.
    EXPECT_VEC2_NEAR(burst->getPosition(), 13, 24, 1e-4);
    // Half the size cancels the parent's scale of 2, so the burst keeps its own size on screen.
    EXPECT_FLOAT_EQ(burst->getScale(), 0.5f);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    EXPECT_EQ(GameUtils::playParticle(node, "particles/none.plist", Vec2::ZERO, 0, false), nullptr);

    GameUtils::onPlayParticle2(node, "star", Vec2(1, 2), "spark", 3, 0.7f);
    GameUtils::onPlayParticle2(node, "star", Vec2(6, 7), "spark", 3, 0.7f);
    size_t named = 0;
    // Counts the children by name, because a lookup by name returns a single node and would hide a
    // duplicate.
    for (Node* child : node->getChildren()) named += child->getName() == "spark";
    EXPECT_EQ(named, 1u) << "the second call moves the running burst";
    Node* spark = node->getChildByName("spark");
    ASSERT_NE(spark, nullptr);
    // A named burst is a child of the node itself, so its offset is its position, without the
    // node's own (10, 20) added.
    EXPECT_VEC2_NEAR(spark->getPosition(), 6, 7, 1e-4);
    EXPECT_FLOAT_EQ(spark->getScale(), 0.7f);
    // The parent is turned by 30, so -30 keeps the burst upright. The scale, in contrast, is the
    // value passed in.
    EXPECT_FLOAT_EQ(spark->getRotation(), -30.0f);
    EXPECT_EQ(spark->getLocalZOrder(), 3);
    GameUtils::onPlayParticle2(nullptr, "star", Vec2::ZERO, "spark", 0, 1);  // nothing

    GameUtils::removeParticle(node, "spark");
    EXPECT_EQ(node->getChildByName("spark"), nullptr);
}

TEST_F(GameUtilsTest, RandomHelpersDrawFromTheSeededGenerator) {
    for (int i = 0; i < 50; ++i) {
        // Arguments of 1 and 0 leave zero as the sole result.
        EXPECT_EQ(GameUtils::randomInt(1), 0);
        EXPECT_EQ(GameUtils::randomInt(0), 0);
    }
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The result lies strictly between -3 and 3: the argument is an exclusive bound on both
        // sides. The loop notes the signs, so that a helper returning just one side fails
        // afterwards.
        const int v = GameUtils::randomInt(3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        negative |= v < 0;
        positive |= v > 0;
        // The bounds limit the size of each coordinate separately: 10 is included and 20 is not,
        // and the sign is free. The point thus never has a coordinate between -10 and 10.
        const Vec2 p = GameUtils::randomPostion(10, 20);
        ASSERT_GE(std::fabs(p.x), 10);
        ASSERT_LT(std::fabs(p.x), 20);
        ASSERT_GE(std::fabs(p.y), 10);
        ASSERT_LT(std::fabs(p.y), 20);
    }
    EXPECT_TRUE(negative && positive);
    // Replays with the seed.
    engine::Random::seed(7);
    const Vec2 first = GameUtils::randomPostion(0, 100);
    engine::Random::seed(7);
    // Exact equality is right here: the same seed must give the same draws, which holds only if
    // the helper takes its numbers from this generator.
    EXPECT_EQ(GameUtils::randomPostion(0, 100), first);
}

TEST_F(GameUtilsTest, ToolWobbleSwingsAboutTheSavedRotationAndStopPutsItBack) {
    auto* tool = QXSprite::create(solid("tool.png", 8, 8, engine::Color4B(0, 0, 255, 255)), true);
    scene->addChild(tool);
    tool->setRotation(10);
    // The wobble swings about this saved value, so it has to be saved before the animation starts.
    tool->saveCurrentRotation();

    GameUtils::playToolAnimation(tool, 0.5f);
    // During the delay the waiting action carries a tag of its own, apart from the tag of the
    // swing that follows.
    EXPECT_NE(tool->getActionByTag(GameUtils::kToolAnimationDelayTag), nullptr);
    // Pins the number itself, so changing the tag's value fails here.
    EXPECT_EQ(GameUtils::kToolAnimationDelayTag, -1304411478);
    // The delay of 0.5 s and then the first swing of 0.7 s, which ends 20 degrees below the saved
    // 10. The next 0.7 s carries the tool to 20 degrees above it.
    stepSeconds(0.5f + 0.7f);
    EXPECT_NE(tool->getActionByTag(GameUtils::kToolAnimationTag), nullptr);
    EXPECT_NEAR(tool->getRotation(), -10, 0.5);
    stepSeconds(0.7f);
    EXPECT_NEAR(tool->getRotation(), 30, 0.5);

    GameUtils::stopToolAnimation(tool);
    EXPECT_FLOAT_EQ(tool->getRotation(), 10);
    EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
    // Without a wobble the rotation is left alone.
    tool->setRotation(55);
    GameUtils::stopToolAnimation(tool);
    EXPECT_FLOAT_EQ(tool->getRotation(), 55);
}

TEST_F(GameUtilsTest, BlinkActsOnToolkitNodesOnlyAndStopFadesOut) {
    Node* plain = box(scene, Vec2::ZERO, Size(4, 4));
    plain->runAction(engine::RotateBy::create(5, 90));
    // A plain node is passed over entirely: its rotation goes on and no blink is added.
    GameUtils::spriteFadeInOut(plain, 0);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(plain->getActionByTag(GameUtils::kFadeInOutTag), nullptr);

    auto* sprite = QXSprite::create(solid("blink.png", 8, 8, engine::Color4B(0, 255, 0, 255)), true);
    scene->addChild(sprite);
    sprite->runAction(engine::RotateBy::create(5, 90));
    GameUtils::spriteFadeInOut(sprite, 0);
    // The blink starts from transparent, and the call sets that at once, before a frame has run.
    EXPECT_EQ(sprite->getOpacity(), 0);
    // The rotation was running before, so a count of one means that the blink has replaced it.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << "its other actions were stopped";
    stepSeconds(0.5f);
    EXPECT_GT(sprite->getOpacity(), 240);

    GameUtils::spriteStopFadeInOut(sprite);
    EXPECT_EQ(sprite->getActionByTag(GameUtils::kFadeInOutTag), nullptr);
    // Stopping starts a fade to transparent from the current opacity: about half is left after
    // 0.25 s, and the further 0.3 s runs past its end.
    stepSeconds(0.25f);
    EXPECT_NEAR(sprite->getOpacity(), 128, 12);
    stepSeconds(0.3f);
    EXPECT_EQ(sprite->getOpacity(), 0);
}

TEST_F(GameUtilsTest, StoredListsAndListTexts) {
    // The list goes {3, 1, 2}, then {3, 1, 2, 1} after the add and {1, 2, 1} after the removal.
    // Index 4 lies past the end, so the update fills index 3 with 0 before it stores 9.
    GameUtils::saveListByKey("list", {3, 1, 2});
    GameUtils::addDataToListByKey("list", 1);
    GameUtils::removeDataFromListByKey("list", 3);
    GameUtils::updateListByKey("list", 4, 9);
    EXPECT_EQ(GameUtils::getListByKey("list"), (std::vector<int>{1, 2, 1, 0, 9}));
    EXPECT_EQ(GameUtils::getListByKey("never"), std::vector<int>{});

    std::vector<int> shuffled = GameUtils::getListByString("1,2,3,4,5,6", true);
    // The true flag shuffles the list, so it is sorted before comparing: the order is free, but no
    // number may be lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(GameUtils::getStringFromVector({4, -2}), "4|-2|");
    // The text ends with a separator, and reading it back must not add an entry for the empty
    // piece after it.
    EXPECT_EQ(GameUtils::getVectorFromString("4|-2|"), (std::vector<int>{4, -2}));
}

TEST_F(GameUtilsTest, ShapeAndDistanceHelpers) {
    Node* a = box(scene, Vec2(10, 10), Size(10, 10));
    Node* b = box(scene, Vec2(25, 10), Size(10, 10));
    // The result is the squared distance, 15 * 15, while the limit is a plain distance: 15 is
    // within 20. Beyond the limit the result is -1.
    EXPECT_FLOAT_EQ(GameUtils::getNodeCloseToOtherNode(a, b, 20), 225.0f);
    EXPECT_FLOAT_EQ(GameUtils::getNodeCloseToOtherNode(a, b, 10), -1.0f);
    // The boxes cover x 10..20 and 25..35, so they do not overlap; the next helper goes by
    // distance and still reports a hit.
    EXPECT_FALSE(GameUtils::isOneCollideWithOne(a, b));
    EXPECT_TRUE(GameUtils::isOneCollideWithAnotherOne(a, b));  // centres 15 apart
    EXPECT_FLOAT_EQ(GameUtils::GetDistance(a, b), 15.0f);
    // With 5 the helper gives the upper right corner of the box.
    EXPECT_VEC2_NEAR(GameUtils::getPositionWorld(a, 5), 20, 20, 1e-4);
    EXPECT_VEC2_NEAR(GameUtils::GetRotatePos(Vec2(1, 0), Vec2::ZERO, 90), 0, -1, 1e-5);  // clockwise
    EXPECT_TRUE(GameUtils::TouchInNode(touchAt(Vec2(12, 12)).get(), a));
    EXPECT_FALSE(GameUtils::TouchInNode(touchAt(Vec2(22, 12)).get(), a));
}
