// Step 3, the needle: which blister a drag step pops, the hurt reaction that does not restart, the
// needle's way back with blisters left, and the sixth pop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatGameTest.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/GameUtils.h"
#include "foundation/TipArrowSprite.h"

using namespace engine;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace cat_game_test {
namespace {

class NeedleTest : public CatGameTest {
protected:
    void SetUp() override {
        CatGameTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(enterAt(3), nullptr);
        grab(game->needle());
    }

    // The blister's collision area in its parent's space, as the pop test takes it.
    Rect area(size_t index) const {
        QXSkeletonAnimation* b = game->getBlisters()[index];
        return GameUtils::getCollideRectInNode(b, b->getParent());
    }
    // A world point the pop test finds inside both blisters (their areas' common middle).
    Vec2 overlapOf(size_t a, size_t b) const {
        const Rect ra = area(a), rb = area(b);
        const float minX = std::max(ra.getMinX(), rb.getMinX()), maxX = std::min(ra.getMaxX(), rb.getMaxX());
        const float minY = std::max(ra.getMinY(), rb.getMinY()), maxY = std::min(ra.getMaxY(), rb.getMaxY());
        EXPECT_LT(minX, maxX);
        EXPECT_LT(minY, maxY);
        return game->getBlisters()[a]->getParent()->convertToWorldSpace(Vec2((minX + maxX) / 2, (minY + maxY) / 2));
    }
    // One drag step that brings the probe to the world point, handled before any frame runs.
    void stepProbeTo(const Vec2& world) {
        finger = finger + (world - worldOf(game->getTouchNode()));
        touches().move(0, touches().screenOfWorld(finger));
    }
    // Plays of the cat's hurt voice (its row lists one file twice).
    size_t voices() { return audio.backend().playCount("sound/cat_03_1.mp3") + audio.backend().playCount("sound/cat_03_2.mp3"); }
    std::vector<int> tags() const {
        std::vector<int> t;
        for (QXSkeletonAnimation* b : game->getBlisters()) t.push_back(b->getTag());
        return t;
    }
};

TEST_F(NeedleTest, EachDragStepPopsAtMostTheFirstWholeBlisterUnderTheProbe) {
    const Vec2 overlap = overlapOf(0, 1);
    const Vec2 alone = game->getBlisters()[0]->getParent()->convertToWorldSpace(
        Vec2(area(0).getMinX() + 2, area(0).getMidY()));
    ASSERT_FALSE(area(1).containsPoint(game->getBlisters()[0]->getParent()->convertToNodeSpace(alone)));
    struct Case {
        const char* what;
        Vec2 probe;
        std::vector<int> tags;
    };
    const Case cases[] = {
        {"over two: the first in list order", overlap, {1, 0, 0, 0, 0, 0}},
        {"the next step over both: the second", overlap + Vec2(1, 0), {1, 1, 0, 0, 0, 0}},
        {"again over both: nothing whole is left there", overlap, {1, 1, 0, 0, 0, 0}},
        {"over the popped one alone: passed over", alone, {1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        stepProbeTo(c.probe);
        EXPECT_EQ(tags(), c.tags) << c.what;
    }
    EXPECT_EQ(game->getBlistersPopped(), 2u);
    EXPECT_EQ(plays("P00501:004"), 2u);
    // Each pop shows its burst mark at once, and the blister bursts.
    for (size_t i = 0; i < 2; ++i) {
        auto* mark = dynamic_cast<Node*>(node(stringFormat("cat_blisters02_%zu", i + 1)));
        EXPECT_TRUE(mark->isVisible());
        EXPECT_EQ(mark->getOpacity(), 255);
        EXPECT_EQ(game->getBlisters()[i]->getPlayingAnimationName(0), "aniAction");
        EXPECT_EQ(game->getBlisters()[i]->getUserRef(), nullptr);
    }
}

TEST_F(NeedleTest, ABlisterUnderAStillNeedlePopsOnlyAtTheNextDragStep) {
    QXSkeletonAnimation* blister = game->getBlisters()[2];
    stepProbeTo(worldOf(blister) + Vec2(-120, 0));
    // The blister comes under the probe while the finger rests.
    game->getAnimalSkeleton()->removeBindNode(blister);
    blister->setPosition(blister->getParent()->convertToNodeSpace(worldOf(game->getTouchNode())));
    stepSeconds(0.3f);
    EXPECT_EQ(blister->getTag(), 0);
    stepProbeTo(worldOf(game->getTouchNode()) + Vec2(1, 0));
    EXPECT_EQ(blister->getTag(), 1);
}

TEST_F(NeedleTest, QuickPopsStartTheHurtOnceUntilTrackOneCompletes) {
    QXSkeletonAnimation* cat = game->getAnimalSkeleton();
    const Vec2 overlap = overlapOf(0, 1);
    stepProbeTo(overlap);
    EXPECT_TRUE(game->isCatHurting());
    EXPECT_EQ(cat->getPlayingAnimationName(1), "aniHurt01");
    skeleton::TrackEntry* hurt = cat->getCurrent(1);
    stepFrames(3);
    stepProbeTo(overlap + Vec2(1, 0));
    EXPECT_EQ(game->getBlistersPopped(), 2u);
    EXPECT_EQ(cat->getCurrent(1), hurt) << "the second pop restarted the hurt";
    EXPECT_EQ(voices(), 1u);

    stepSeconds(0.9f);  // "aniHurt01" is 0.8 s long: the listener brings the idle back
    EXPECT_FALSE(game->isCatHurting());
    EXPECT_EQ(cat->getPlayingAnimationName(0), "aniIdle");
    EXPECT_EQ(cat->getCurrent(1), nullptr);

    stepProbeTo(worldOf(game->getBlisters()[2]));
    EXPECT_EQ(game->getBlistersPopped(), 3u);
    EXPECT_EQ(cat->getPlayingAnimationName(1), "aniHurt01");
    EXPECT_EQ(voices(), 2u);
}

TEST_F(NeedleTest, AReleaseWithBlistersLeftSendsTheNeedleBackEnabledWithTheArrowOnAWholeBlister) {
    stepProbeTo(overlapOf(0, 1));
    const Vec2 onTray = game->needle()->getSavedPosition();
    release();
    // The needle may be taken again at once, while it comes back.
    EXPECT_TRUE(game->needle()->isEnabled());
    const RefPtr<TipArrowSprite> before(game->getTipArrow());  // held, so a new arrow cannot take its address
    // The fade out, then the show; the arrow comes at the show's end.
    for (int i = 0; i < 120 && game->getTipArrow() == before.get(); ++i) stepFrames(1);
    EXPECT_TRUE(game->needle()->isEnabled());
    EXPECT_TRUE(game->needle()->isVisible());
    EXPECT_EQ(game->needle()->getPosition(), onTray);
    EXPECT_EQ(game->needle()->getLocalZOrder(), game->needle()->getSavedZOrder());
    EXPECT_EQ(game->getStep(), 3);

    TipArrowSprite* arrow = game->getTipArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, before.get()) << "a new arrow replaces the old one";
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_EQ(arrow->getParent(), game->getBlisters()[0]->getParent());
    EXPECT_FLOAT_EQ(arrow->getRotation(), -45);
    // Aimed at (position + (50, 50)) of a blister that is still whole, as it stood then.
    bool onWhole = false, onPopped = false;
    for (QXSkeletonAnimation* b : game->getBlisters()) {
        const bool near = arrow->getPosition().distance(b->getPosition() + Vec2(50, 50)) < 8;
        (b->getTag() == 0 ? onWhole : onPopped) |= near;
    }
    EXPECT_TRUE(onWhole);
    EXPECT_FALSE(onPopped);
}

TEST_F(NeedleTest, TheSixthPopPraisesAndItsReleaseMovesToTheOintment) {
    auto* praise = dynamic_cast<ParticleSystemQuad*>(node("particle_body"));
    ASSERT_NE(praise, nullptr);
    for (size_t i = 0; i < P005_1::kBlisterCount; ++i) {
        EXPECT_EQ(plays("Narrator:girl"), 0u) << "praised before the sixth pop";
        chase(game->getTouchNode(), game->getBlisters()[i]);
    }
    EXPECT_EQ(game->getBlistersPopped(), 6u);
    EXPECT_EQ(plays("Narrator:girl"), 1u);
    EXPECT_EQ(plays("Effect:vary"), 1u);
    EXPECT_TRUE(praise->isVisible());
    EXPECT_EQ(game->getStep(), 3) << "the step moves on at the release";

    release();
    EXPECT_EQ(game->getStep(), 4);
    EXPECT_EQ(game->needle()->getParent(), game->getSceneJson());
    stepSeconds(1.1f);  // the tray out; then step 4 brings it in with the ointment box
    EXPECT_TRUE(game->ointmentBox()->isVisible());
}

}  // namespace
}  // namespace cat_game_test
