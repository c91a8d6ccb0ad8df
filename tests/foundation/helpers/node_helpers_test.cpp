/*
 * Checks node helpers by letting them act on a running scene and reading the result back. A test
 * puts nodes under the shared scene, calls one helper, steps time by a chosen amount and compares
 * position, scale, visibility or running actions with numbers worked out from the inputs. Helpers
 * that read files get small property lists or pictures made in the test. Steps add up within a
 * test, so changing one shifts what every later check sees.
 */
#include <fstream>
#include <string>
#include <vector>

#include "HelpersTest.h"
#include "bridge/QXAudioManager.h"
#include "engine/actions/Actions.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "foundation/GameActionBgMusicVolumeTo.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/NoviceFinger.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "foundation/QXLayerEx.h"
#include "foundation/TipArrowSprite.h"
#include "foundation/TipParticles.h"
#include "support/LogCapture.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonDataCache.h"
#include "toolkit/QXSprite.h"

using namespace helpers_test;
using engine::Node;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class NodeHelpersTest : public HelpersGlTest {
protected:
    void TearDown() override {
        // The base teardown runs before the cache is emptied. The cache is reached through a
        // shared instance, so skeletons loaded by one test would otherwise still be there for the
        // next.
        HelpersGlTest::TearDown();
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
    // Writes a text file and returns its path. The stream is a temporary, closed at the end of its
    // statement, so the content is on disk before a reader gets the path. A failed write is not
    // reported here; it shows up as a failed read.
    std::string text(const std::string& name, const std::string& content) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << content;
        return path;
    }
};

}  // namespace

TEST_F(NodeHelpersTest, SkeletonSlotOutlinesAreHitTestedInWorldSpace) {
    auto* patient = QXSkeletonAnimation::createWithFile(std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/patient.json",
                                                        std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/patient.atlas");
    ASSERT_NE(patient, nullptr);
    patient->setPosition(Vec2(200, 100));
    scene->addChild(patient);
    stepFrames(1);
    // The head's region, 50 x 40 about a point 20 along the head bone.
    const Vec2 head = patient->getSlotWorldPosition("head");
    EXPECT_TRUE(GameUtils::isClickInSkeleton(patient, "head", head));
    // At unit scale the region's corners are about 32 from its centre, and the centre is 20 from
    // the bone, so the region lies within about 52 of the bone. The offset is about 85 long and
    // misses at any rotation.
    EXPECT_FALSE(GameUtils::isClickInSkeleton(patient, "head", head + Vec2(60, 60)));
    // A mesh outline counts too.
    EXPECT_TRUE(GameUtils::isClickInSkeleton(patient, "tail", patient->getSlotWorldPosition("tail")));
    // This is the point that hit the head, so the refusal comes from the unknown slot name and not
    // from the place.
    EXPECT_FALSE(GameUtils::isClickInSkeleton(patient, "nose", head));

    // The capture has to exist before the calls, since it must see the message that the first of
    // them logs.
    testing_support::LogCapture log;
    EXPECT_FALSE(GameUtils::setSlotTexture(patient, "nose", "red.png"));
    EXPECT_FALSE(GameUtils::setSlotTexture(patient, "tail", "red.png")) << "a mesh, not a region";
    EXPECT_TRUE(log.contains("slot nose not found"));
    EXPECT_TRUE(GameUtils::setSlotTexture(patient, "head", solid("red.png", 4, 4, engine::Color4B(255, 0, 0, 255))));
}

TEST_F(NodeHelpersTest, PathAndShapeFilesAreRead) {
    const std::string path = text("path.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>points</key><array><string>{0,0}|{0,0}|{10,0}</string><string>{20,10}|{30,10}|{40,10}</string></array>
<key>curves</key><array><string>0,1</string></array>
</dict></plist>)");
    // Each points entry reads as incoming handle, point, outgoing handle. Curve 0,1 therefore
    // takes the last pair of entry 0, {10,0}, then the first two pairs of entry 1, {20,10} and
    // {30,10}. The start point {0,0} is not among the fields checked.
    const engine::BezierConfig config = GameUtils::GetOneBezierConfig(path, 0, 0);
    EXPECT_VEC2_NEAR(config.controlPoint1, 10, 0, 0);
    EXPECT_VEC2_NEAR(config.controlPoint2, 20, 10, 0);
    EXPECT_VEC2_NEAR(config.endPosition, 30, 10, 0);
    engine::Sequence* along = GameUtils::readBezierAction(path, 0, 0.5f);
    ASSERT_NE(along, nullptr);
    EXPECT_FLOAT_EQ(along->getDuration(), 0.5f);
    // The file lists one curve, so index 1 is past the end and gives null, not an empty sequence.
    EXPECT_EQ(GameUtils::readBezierAction(path, 1, 0.5f), nullptr);

    const std::string shape = text("shape.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>bodies</key><dict><key>ground</key><dict><key>fixtures</key><array>
<dict><key>polygons</key><array><array><string>{0,0}</string><string>{10,0}</string><string>{10,5}</string></array></array></dict>
</array></dict></dict></dict></plist>)");
    // The result is a flat list of polygons, each a list of corners: one fixture with one triangle
    // gives one entry of three points. An unknown body name gives an empty list.
    const auto polygons = GameUtils::getPhysicalVec2WithFile(shape, "ground");
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].size(), 3u);
    EXPECT_VEC2_NEAR(polygons[0][2], 10, 5, 0);
    EXPECT_TRUE(GameUtils::getPhysicalVec2WithFile(shape, "sky").empty());
}

TEST_F(NodeHelpersTest, BoardSwapAndZoomKeepTheirPivots) {
    Node* board = Node::create();
    board->setPosition(Vec2(10, 10));
    scene->addChild(board);
    int swaps = 0;
    // The return value is the length of the whole move. The board goes out by the offset in the
    // first half, from (10,10) to (10,-90), the callback runs once there, and the second half
    // brings it back.
    EXPECT_FLOAT_EQ(GameUtils::changeBoardKind(board, Vec2(0, -100), [&] { ++swaps; }), 1.0f);
    stepSeconds(0.5f);
    EXPECT_EQ(swaps, 1);
    EXPECT_VEC2_NEAR(board->getPosition(), 10, -90, 1e-3);
    stepSeconds(0.5f);
    EXPECT_VEC2_NEAR(board->getPosition(), 10, 10, 1e-3);

    // The world point under the pivot stays where it is.
    Node* picture = Node::create();
    picture->setPosition(Vec2(20, 20));
    scene->addChild(picture);
    const Vec2 pivot(30, 25);
    // Taken before the zoom, while the picture has scale 1: (30,25) less (20,20) gives local
    // (10,5). At scale 2 the picture must then sit at (10,15) for that local point to stay under
    // the pivot.
    const Vec2 local = picture->convertToNodeSpace(pivot);
    GameUtils::nodeZoomIn(picture, pivot, 2);
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(picture->getScale(), 2);
    EXPECT_VEC2_NEAR(picture->convertToWorldSpace(local), pivot.x, pivot.y, 1e-3);
    // The same pivot is passed again, and the picture ends on its starting position.
    GameUtils::nodeZoomOut(picture, pivot);
    stepSeconds(0.5f);
    EXPECT_VEC2_NEAR(picture->getPosition(), 20, 20, 1e-3);
}

TEST_F(NodeHelpersTest, TutorialFingerSlidesAtFiveHundredPointsASecond) {
    solid("game/Common/finger.png", 8, 8, engine::Color4B(255, 255, 255, 255));
    NoviceFinger* finger = NoviceFinger::create();
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getContentSize(), engine::Size(1363, 768));
    scene->addChild(finger);
    finger->slide(Vec2(0, 0), Vec2(500, 0), 2, 0.5f);
    // The slide runs on the inner finger node, not on the NoviceFinger itself, so actions and
    // visibility are read from getFinger().
    EXPECT_NE(finger->getFinger()->getActionByTag(NoviceFinger::kFingerTag), nullptr);
    // At 500 points a second the last 0.5 s covers 250 points, half the way; the 0.7 s before it
    // pass without travel. The tolerance of 10 points equals 0.02 s of movement.
    stepSeconds(0.5f + 0.2f + 0.5f);
    EXPECT_NEAR(finger->getFinger()->getPositionX(), 250, 10);
    EXPECT_TRUE(finger->getFinger()->isVisible());
    finger->stop();
    EXPECT_FALSE(finger->getFinger()->isVisible());
    EXPECT_EQ(finger->getFinger()->getNumberOfRunningActions(), 0u);

    // The game's finger hint runs the same slide under its own tag.
    Node* hint = Node::create();
    scene->addChild(hint);
    GameUtils::playFingerTip(hint, Vec2(0, 0), Vec2(100, 0));
    EXPECT_NE(hint->getActionByTag(GameUtils::kFingerTipTag), nullptr);
    GameUtils::stopFingerTip(hint);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeHelpersTest, TapHintParticlesShowAtAWorldPositionAfterTheDelay) {
    TipParticles* tip = TipParticles::create("particles/star.plist");
    ASSERT_NE(tip, nullptr);
    Node* parent = Node::create();
    parent->setPosition(Vec2(10, 10));
    scene->addChild(parent);
    parent->addChild(tip);
    tip->showAt(Vec2(30, 40), 0.5f);
    // World (30,40) under a parent at (10,10) becomes local (20,30). The conversion depends on the
    // parent, so the tip is added before showAt is called. The position is set at once; only the
    // showing waits for the delay.
    EXPECT_VEC2_NEAR(tip->getPosition(), 20, 30, 1e-4);
    EXPECT_FALSE(tip->isVisible());
    stepSeconds(0.55f);
    EXPECT_TRUE(tip->isVisible());
    tip->hideTip();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(TipParticles::create("particles/none.plist"), nullptr);
}

TEST_F(NodeHelpersTest, MusicVolumeActionMovesFromTheCurrentVolume) {
    // The volume belongs to the audio manager and not to a node, so the start value is set here
    // instead of relying on what ran before.
    QXAudioManager::setBackgroundMusicVolume(1.0f);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(GameActionBgMusicVolumeTo::create(1, 0.2f));
    stepSeconds(0.5f);
    // Halfway through one second, from 1.0 to 0.2, the volume is 0.6. The second step goes on to
    // 1.1 s, past the end, where it must rest on the target.
    EXPECT_NEAR(QXAudioManager::getBackgroundMusicVolume(), 0.6f, 0.02f);
    stepSeconds(0.6f);
    EXPECT_NEAR(QXAudioManager::getBackgroundMusicVolume(), 0.2f, 1e-4);
}

TEST_F(NodeHelpersTest, LayerExReportsMovesAndTakesAnotherLayersPlace) {
    QXLayer* old = QXLayer::create();
    old->setPosition(Vec2(5, 6));
    Node* child = Node::create();
    child->setName("child");
    child->runAction(engine::RotateBy::create(5, 90));
    old->addChild(child);
    scene->addChild(old, 3);

    QXLayerEx* layer = QXLayerEx::replaceAniEx(old);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), scene);
    EXPECT_EQ(layer->getLocalZOrder(), 3);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(layer->getChildByName("child"), child);
    // The five second rotation is still running, so the child was moved over without its actions
    // being stopped.
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_VEC2_NEAR(layer->getPosition(), 5, 6, 0);

    int changes = 0;
    layer->setOnTransformChanged([&](QXLayerEx*) { ++changes; });
    layer->setPosition(Vec2(1, 1));
    layer->setScale(2);
    layer->setScaleY(3);
    // One call per setter: setScale reports once although it changes both axes. The callback is
    // installed after the replacement, so that is not counted.
    EXPECT_EQ(changes, 3);
}

TEST_F(NodeHelpersTest, LabelCopiesKeepTheLookAndJudgementsRecolour) {
    engine::Label* label = engine::Label::createWithSystemFont("Well done", "", 20);
    label->setPosition(Vec2(7, 8));
    label->setTextColor(engine::Color4B(1, 2, 3, 255));
    engine::Label* copy = GameUtils::copyLabel(label);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Well done");
    EXPECT_EQ(copy->getTextColor(), label->getTextColor());
    EXPECT_VEC2_NEAR(copy->getPosition(), 7, 8, 0);
    // A known judgement word changes the colour, while an unknown one such as "meh" keeps that of
    // the source label.
    EXPECT_NE(GameUtils::cloneTTFLabel(label, "perfect")->getTextColor(), label->getTextColor());
    EXPECT_EQ(GameUtils::cloneTTFLabel(label, "meh")->getTextColor(), label->getTextColor());
}

TEST_F(NodeHelpersTest, OpaquePointsAndRunsAreReadFromTheDrawnPicture) {
    // Left half opaque, right half clear.
    auto* half = QXSprite::create(picture("half.png", 8, 4, [](int x, int) {
                                      return x < 4 ? engine::Color4B(255, 255, 255, 255) : engine::Color4B(0, 0, 0, 0);
                                  }),
                                  true);
    half->setPosition(Vec2(30, 30));  // spans world x 26..34
    scene->addChild(half);
    // The opaque half covers world x 26 to 30 and the clear half 30 to 34, so 27 hits and 33 does
    // not. A point outside the sprite, at 50, counts as not opaque.
    EXPECT_TRUE(GameUtils::isOpacityPoint(half, Vec2(27, 30)));
    EXPECT_FALSE(GameUtils::isOpacityPoint(half, Vec2(33, 30)));
    EXPECT_FALSE(GameUtils::isOpacityPoint(half, Vec2(50, 30)));

    engine::Image* image = GameUtils::createImageFromNode(half);
    ASSERT_NE(image, nullptr);
    // The answer is 1 on an opaque pixel, 0 on a clear one and -1 outside the image. Columns run
    // from 0 to 7, so 8 is the first one outside.
    EXPECT_EQ(GameUtils::isTransparentPoint(image, 1, 1, 50), 1);
    EXPECT_EQ(GameUtils::isTransparentPoint(image, 6, 1, 50), 0);
    EXPECT_EQ(GameUtils::isTransparentPoint(image, 8, 1, 50), -1);
    // Cells of 4 pixels cut the 8 x 4 image into two, the left one filled and the right one empty.
    EXPECT_EQ(GameUtils::initBubble(image, 4), (std::vector<bool>{true, false}));
    // The caller owns the image made from the node and has to release it.
    image->release();
}

TEST_F(NodeHelpersTest, ArrowFromAnExistingSpriteTakesItsPlace) {
    Node* parent = Node::create();
    scene->addChild(parent);
    auto* old = QXSprite::create(solid("arrow.png", 8, 4, engine::Color4B(255, 255, 0, 255)), true);
    old->setPosition(Vec2(10, 12));
    old->setRotation(90);
    parent->addChild(old, 6);
    TipArrowSprite* arrow = TipArrowSprite::create(old);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getParent(), parent);
    EXPECT_EQ(arrow->getLocalZOrder(), 6);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(arrow->isVisible());
    // Both updates change the rest state, so stopping returns the arrow to (1,2) at scale 2, not
    // to the old sprite's (10,12). The rotation of 90 is still the one taken from the old sprite.
    arrow->updatePosition(Vec2(1, 2));
    arrow->updateScale(2);
    arrow->playTipAni(HVAniArrowJump, false, 0, 3, 1);
    stepSeconds(1);
    arrow->stopTipAni();
    EXPECT_VEC2_NEAR(arrow->getPosition(), 1, 2, 0);
    EXPECT_FLOAT_EQ(arrow->getScale(), 2);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 90);
}

TEST_F(NodeHelpersTest, PressChangeAndFloatingScore) {
    auto* button = QXSprite::create(solid("button.png", 8, 8, engine::Color4B(255, 255, 255, 255)), true);
    button->setScale(2);
    button->saveCurrentScale();
    scene->addChild(button);
    // The scales are fractions of the button's own 2: 0.85 gives 1.7 and 0.9 gives 1.8. The two
    // steps make 0.40 s, past the returned 0.37 s, so the change is over and the button stays at
    // 1.8.
    EXPECT_NEAR(Interaction::change(button, HVAniChangePress, 0, 1, nullptr, nullptr), 0.37f, 1e-4);
    EXPECT_TRUE(Interaction::isChange(button));
    stepSeconds(0.15f);
    EXPECT_NEAR(button->getScaleX(), 1.7f, 1e-3);
    stepSeconds(0.25f);
    EXPECT_NEAR(button->getScaleX(), 1.8f, 1e-3);
    EXPECT_FALSE(Interaction::isChange(button));

    const float duration = Interaction::score(scene, -3, Vec2(20, 20), HVAniScorePopRise, 0, 1);
    // The score call returns only its duration, so the label is looked up among the scene's
    // children; the cast passes over the button.
    engine::Label* label = nullptr;
    for (Node* child : scene->getChildren()) {
        if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
    }
    ASSERT_NE(label, nullptr);
    // The finished label leaves its parent, which could destroy it. This reference keeps it alive
    // for the last check.
    engine::RefPtr<engine::Label> keep(label);
    EXPECT_EQ(label->getString(), "-3");
    stepSeconds(duration + 0.05f);
    EXPECT_EQ(label->getParent(), nullptr) << "gone when it has risen and faded";
}
