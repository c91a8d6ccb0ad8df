/*
 * Drives a layer that pulls two skeleton bones towards a finger position and eases them back. A
 * test registers the bones with setEyeBone, which records anchors and rest positions, then sets a
 * finger position, which yields targets, and steps frames so that the bones move. Targets can be
 * read straight after the position is set, while bone positions change only as frames run.
 */
#include <string>

#include "HelpersTest.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Bone.h"
#include "foundation/VelloranBulk.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace helpers_test;
using engine::Vec2;
using engine::skeleton::Bone;
using testing_support::stepFrames;

namespace {

class EyeFollowTest : public HelpersGlTest {
protected:
    void SetUp() override {
        HelpersGlTest::SetUp();
        // A skipped base set-up has made no scene to add the patient to.
        if (IsSkipped()) return;
        patient = QXSkeletonAnimation::createWithFile(kFixtures + "eyes.json",
                                                      std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/patient.atlas");
        ASSERT_NE(patient, nullptr);
        patient->setPosition(Vec2(20, 10));
        scene->addChild(patient);
        eyes = VelloranBulk::create();
        scene->addChild(eyes);
        stepFrames(1);
        left = patient->findBone("eyel");
        right = patient->findBone("eyer");
        ASSERT_TRUE(left && right);
    }
    void TearDown() override {
        HelpersGlTest::TearDown();
        // The skeleton data cache is a shared instance, so it is emptied here, after the base has
        // torn down the scene that shows the patient.
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
    QXSkeletonAnimation* patient = nullptr;
    VelloranBulk* eyes = nullptr;
    Bone* left = nullptr;
    Bone* right = nullptr;
};

}  // namespace

TEST_F(EyeFollowTest, ThePullGrowsWithTheFingersDistanceUpToTheRange) {
    eyes->setEyeBone(patient, "eyel", "eyer", 10);
    ASSERT_EQ(eyes->getBoneCount(), 2u);
    const Vec2 anchor = eyes->getAnchors()[0];
    const Vec2 rest = eyes->getRestPositions()[0];
    EXPECT_VEC2_NEAR(anchor, patient->getBoneWorldPosition("eyel").x, patient->getBoneWorldPosition("eyel").y, 0);
    EXPECT_VEC2_NEAR(rest, left->getX(), left->getY(), 0);

    struct Row {
        float distance;
        float pull;
    };
    // The pull is the range times distance / 300, capped at the range: 150 gives 10 * 0.5 = 5, and
    // 900 still gives 10. A finger right on the anchor has no direction and must give no pull.
    for (const Row& row : {Row{150, 5}, Row{300, 10}, Row{900, 10}, Row{0, 0}}) {
        SCOPED_TRACE(row.distance);
        eyes->setEyeFollowPos(anchor + Vec2(row.distance, 0));
        EXPECT_VEC2_NEAR(eyes->getTargets()[0], rest.x + row.pull, rest.y, 1e-4);
    }
    // Straight down by 150: half the range, in the bone's local y.
    eyes->setEyeFollowPos(anchor + Vec2(0, -150));
    EXPECT_VEC2_NEAR(eyes->getTargets()[0], rest.x, rest.y - 5, 1e-4);
}

TEST_F(EyeFollowTest, TheEaseClosesATenthOfTheGapEveryFrameAfterTheSkeletonsOwnApply) {
    // The idle animation keys the body, not the eyes: its apply leaves the eye bones to the ease.
    patient->playAnimation("aniIdle", true);
    eyes->setEyeBone(patient, "eyel", "eyer", 10);
    const Vec2 rest = eyes->getRestPositions()[0];
    eyes->setEyeFollowPos(eyes->getAnchors()[0] + Vec2(1000, 0));
    // After 120 frames the remaining gap is 10 * 0.9^120, about 0.00003, well inside the
    // tolerance.
    stepFrames(120);
    EXPECT_NEAR(left->getX(), rest.x + 10, 1e-3);

    eyes->endEyeFollow();
    // Ending sends the targets back to rest but keeps following switched on, because the ease
    // still has to carry the bones home.
    EXPECT_TRUE(eyes->isFollowing());
    // Each frame leaves nine tenths of the gap, so the offset goes 10, 9, 8.1, 7.29.
    for (float share : {0.9f, 0.81f, 0.729f}) {
        stepFrames(1);
        EXPECT_NEAR(left->getX() - rest.x, 10 * share, 1e-3);
        // The world transform drawn this frame already holds this frame's ease.
        float worldX = 0, worldY = 0;
        left->getParent()->localToWorld(left->getX(), left->getY(), worldX, worldY);
        EXPECT_NEAR(left->getWorldX(), worldX, 1e-3);
        EXPECT_NEAR(left->getWorldY(), worldY, 1e-3);
    }
}

TEST_F(EyeFollowTest, BonesAreLeftAloneUntilFollowingStartsAndAfterTheLayerLeaves) {
    eyes->setEyeBone(patient, "eyel", "eyer", 10);
    // A value set by hand shows up any write by the layer: registering bones alone must not move
    // them.
    left->setX(3);
    stepFrames(5);
    EXPECT_FLOAT_EQ(left->getX(), 3);

    eyes->setEyeFollowPos(eyes->getAnchors()[0] + Vec2(1000, 0));
    stepFrames(1);
    EXPECT_NE(left->getX(), 3);
    // Leaving the scene stops the ease where it stands; the bone is not put back to rest.
    eyes->removeFromParent();
    const float x = left->getX();
    stepFrames(5);
    EXPECT_FLOAT_EQ(left->getX(), x);
}

TEST_F(EyeFollowTest, AMissingBoneIsSkippedAndASecondSetReplacesTheFirst) {
    eyes->setEyeBone(patient, "eyel", "eyer", 10);
    // No bone is called nose, so the lists close up and index 0 now belongs to the right eye.
    eyes->setEyeBone(patient, "nose", "eyer", 5);
    ASSERT_EQ(eyes->getBoneCount(), 1u);
    EXPECT_EQ(eyes->getTargets().size(), 1u);
    EXPECT_EQ(eyes->getAnchors().size(), 1u);
    EXPECT_FLOAT_EQ(eyes->getRange(), 5);
    EXPECT_VEC2_NEAR(eyes->getRestPositions()[0], right->getX(), right->getY(), 0);
    // Only the right eye moves now.
    const float leftX = left->getX();
    eyes->setEyeFollowPos(eyes->getAnchors()[0] + Vec2(300, 0));
    stepFrames(3);
    EXPECT_FLOAT_EQ(left->getX(), leftX);
    // The finger is at full distance, so three frames cover 27.1% of the new range of 5, about
    // 1.36.
    EXPECT_GT(right->getX(), eyes->getRestPositions()[0].x);
}
