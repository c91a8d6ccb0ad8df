// The edges of the poodle's coat game, step by step: the lens and the flea king, the fleas and the
// jar, the lumps under the spray.
#include <set>

#include "PoodleGameTestSupport.h"
#include "engine/platform/GLView.h"
#include "support/Pixels.h"

namespace poodle_test {
namespace {

using PoodleStepsTest = PoodleGameTest;

// ---------------------------------------------------------------- step 1: clipping

TEST_F(PoodleStepsTest, TheClipperEndsOnlyAtTheReleaseAfterThePraise) {
    ASSERT_NO_FATAL_FAILURE(playIntro());
    QXLayer* clipper = game->clipper();
    // Half the hair, then let go: the clipper goes back to the tray and the step stays.
    down(worldOf(clipper));
    wait(0.2f);
    sweepHair(0, 0.45f);
    wait(0.3f);
    EXPECT_FALSE(game->isShaveDone());
    up();
    EXPECT_EQ(game->getStep(), 1);
    ASSERT_TRUE(waitFor([&] { return clipper->isEnabled(); }, 2));
    EXPECT_EQ(clipper->getPosition(), clipper->getSavedPosition());

    // The rest: the praise comes while the finger is still down, the step only at the release.
    const size_t praisesBefore = plays("Narrator:girl");
    down(worldOf(clipper));
    wait(0.2f);
    sweepHair(0.4f, 1);
    ASSERT_TRUE(waitFor([&] { return game->isShaveDone(); }, 1));
    EXPECT_EQ(plays("Narrator:girl"), praisesBefore + 1);
    wait(1);
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_TRUE(clipper->isTouching());
    up();
    EXPECT_EQ(game->getStep(), 2);
    EXPECT_FALSE(clipper->isEnabled());
}

// ---------------------------------------------------------------- step 2: lens and king

struct LensCase {
    float distance;  // from the king's place, world points
    bool found;
};

TEST_F(PoodleStepsTest, LensEndsTheTouchByItselfWithinTenPoints) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(2));
    QXLayer* magnifier = game->getMagnifier();
    for (const LensCase& c : {LensCase{12, false}, LensCase{8, true}}) {
        SCOPED_TRACE(c.distance);
        down(worldOf(magnifier));
        wait(0.2f);
        const Vec2 lensOffset = worldOf(game->getLensSprite()) - worldOf(magnifier);
        const Vec2 spot = worldOf(game->getBugKingSpot());
        // Round by the top to the left of the king, so only the last steps come near. A step measures where the
        // lens was after the step before (the king's layer is put back on its place once a
        // frame), so the touch ends at the step after the lens came near enough.
        moveTo(spot - lensOffset + Vec2(0, 250), 4);
        moveTo(spot - lensOffset + Vec2(-200, 0), 4);
        moveTo(spot - lensOffset + Vec2(-c.distance, 0), 1);
        EXPECT_FALSE(game->isKingFound());
        EXPECT_TRUE(magnifier->isTouching());
        moveTo(spot - lensOffset + Vec2(-c.distance - 30, 0), 1);
        EXPECT_EQ(game->isKingFound(), c.found);
        EXPECT_EQ(magnifier->isTouching(), !c.found);
        if (!c.found) {
            up();
            EXPECT_EQ(game->getStep(), 2);
            ASSERT_TRUE(waitFor([&] { return magnifier->isEnabled(); }, 2));
        }
    }
    // The release ran without the finger being lifted; the next step follows.
    EXPECT_EQ(game->getStep(), 3);
    up();
    ASSERT_TRUE(waitFor([&] { return game->getLensSprite()->getPositionWorld().distance(worldOf(game->getBugKingSpot())) < 0.5f; }, 0.3f));
}

TEST_F(PoodleStepsTest, ReleaseElsewhereReturnsTheMagnifierAndTheHintRepeats) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(2));
    QXLayer* magnifier = game->getMagnifier();
    const Vec2 home = magnifier->getPosition();
    down(worldOf(magnifier));
    moveTo(Vec2(300, 650), 6);
    up();
    EXPECT_FALSE(magnifier->isEnabled());
    ASSERT_TRUE(waitFor([&] { return magnifier->isEnabled(); }, 1.5f));
    EXPECT_EQ(magnifier->getPosition(), home);
    EXPECT_FLOAT_EQ(game->_magnifierItem->getRotation(), game->_magnifierItem->getSavedRotation());

    // The flea of the intro shows itself again and again, 3 to 5 s apart plus its 1 s.
    int shows = 0;
    bool showing = false;
    for (int frame = 0; frame < 14 * 10; ++frame) {
        engine::skeleton::TrackEntry* entry = game->_introSkeleton->getCurrent(0);
        const bool now = entry && !game->_introSkeleton->isSkeletonAniCompleted(0);
        if (now && !showing) ++shows;
        showing = now;
        testing_support::stepFrames(1, kWaitDt);
    }
    EXPECT_GE(shows, 2);
    EXPECT_EQ(game->getStep(), 2);
}

// The frame's pixel that shows a world point.
testing_support::Rgba pixelAt(const testing_support::PixelBuffer& frame, const Vec2& world) {
    const float scale = PoodleGameTest::kPixelScale;
    return frame.at(static_cast<int>(world.x * scale), static_cast<int>(world.y * scale));
}

TEST_F(PoodleStepsTest, TheKingShowsOnlyInsideTheLens) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(2));
    QXLayer* magnifier = game->getMagnifier();
    const Vec2 king = worldOf(game->getBugKingSpot());
    // Points on the king's picture, off its written name: left and right of its middle.
    const Vec2 left = king + Vec2(-24, -18), right = king + Vec2(24, -18);

    down(worldOf(magnifier));
    wait(0.2f);
    const Vec2 lensOffset = worldOf(game->getLensSprite()) - worldOf(magnifier);
    const float lensRadius = 65 * 1.4f;
    moveTo(king - lensOffset + Vec2(0, -250), 4);
    const testing_support::PixelBuffer away = readFrame();
    // The lens's left edge a little right of the king's middle: its right half shows, its left
    // half does not.
    moveTo(king - lensOffset + Vec2(lensRadius + 8, 0), 4);
    ASSERT_FALSE(game->isKingFound());
    const testing_support::PixelBuffer half = readFrame();
    EXPECT_EQ(pixelAt(half, left), pixelAt(away, left));
    EXPECT_NE(pixelAt(half, right), pixelAt(away, right));
    // Nothing of the king while the lens is away.
    const testing_support::Rgba kingColour{0x30, 0x20, 0x10, 0xff};
    EXPECT_NE(pixelAt(away, right), kingColour);
    EXPECT_EQ(pixelAt(half, right), kingColour);
    up();
}

// ---------------------------------------------------------------- step 3: fleas and jar

TEST_F(PoodleStepsTest, AFleaBeforeTheJarIsRefusedAndAnyLaterDropCatches) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(3));
    ASSERT_TRUE(waitFor([&] { return game->_bugs[0]->isVisible() && game->getJar()->isVisible(); }, 3));
    ASSERT_FALSE(game->isCatchEnabled());
    QXLayer* flea = game->_bugs[0];
    down(worldOf(flea));
    EXPECT_FALSE(flea->isTouching());
    up();
    EXPECT_EQ(game->getBugsCaught(), 0);

    ASSERT_TRUE(waitFor([&] { return game->isCatchEnabled(); }));
    // Dropped far from the jar, in the bottom-left corner: it still flies into the jar.
    down(worldOf(flea));
    EXPECT_TRUE(flea->isTouching());
    moveTo(Vec2(40, 40), 6);
    up();
    EXPECT_EQ(game->getBugsCaught(), 1);
    EXPECT_EQ(flea->getParent(), game->getJar());
    wait(0.9f);
    EXPECT_EQ(flea->getParent(), nullptr);
}

TEST_F(PoodleStepsTest, TheJarLeavesOneAndAHalfSecondsAfterTheFifthFlightEnds) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(3));
    ASSERT_TRUE(waitFor([&] { return stepReady(3); }));
    for (int k = 0; k < 4; ++k) catchFlea(game->_bugs[k]);
    wait(1);
    QXLayer* jar = game->getJar();
    const float restX = jar->getPositionX();
    catchFlea(game->_bugs[4]);
    EXPECT_EQ(game->getStep(), 3);
    // The flight takes 0.8 s, then the jar waits 1.5 s.
    testing_support::stepSeconds(0.8f + 1.45f);
    EXPECT_EQ(game->getStep(), 4);
    EXPECT_FLOAT_EQ(jar->getPositionX(), restX);
    testing_support::stepSeconds(0.15f);
    EXPECT_NE(jar->getPositionX(), restX);
    testing_support::stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(jar->getPositionX(), game->visibleRect().getMaxX() + 200);
}

TEST_F(PoodleStepsTest, FleasHopInsideTheJumpAreaForEverySeed) {
    game->stopCoverageCheck();  // no pixels read back meanwhile: the hair is not the point here
    QXLayer* area = game->getJumpArea();
    const engine::Rect box(area->getPosition(), area->getContentSize());
    for (long s : {1L, 7L, 42L, 2024L, 99991L}) {
        SCOPED_TRACE(s);
        engine::Random::seed(s);
        game->bugsJumpOut();
        std::set<int> zOrders;
        for (int frame = 0; frame < 4 * 10; ++frame) {
            testing_support::stepFrames(1, kWaitDt);
            for (QXLayer* flea : game->_bugs) {
                const Vec2 p = flea->getPosition();
                // Mid-jump a flea rises above its line; its ground track stays inside.
                ASSERT_GE(p.x, box.getMinX());
                ASSERT_LE(p.x, box.getMaxX());
                ASSERT_GE(p.y, box.getMinY());
                ASSERT_LE(p.y, box.getMaxY() + 100);
                zOrders.insert(flea->getLocalZOrder());
            }
        }
        // Fleas that land on the fur keep the front z-order, the others go back to their own.
        EXPECT_TRUE(zOrders.count(999));
        EXPECT_TRUE(zOrders.count(game->_bugs[0]->getSavedZOrder()));
        for (QXLayer* flea : game->_bugs) flea->stopAllActions();
    }
}

// ---------------------------------------------------------------- step 4: lumps

TEST_F(PoodleStepsTest, ALumpsOpacityShowsItsSprayTime) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(4));
    QXLayer* bottle = game->getSprayBottle();
    down(worldOf(bottle));
    wait(0.2f);
    const Vec2 probeOffset = offsetTo(bottle, game->_touchNode);
    // From high above straight down onto the first lump, then frames of 1/64 s, which add up
    // to 0.5 exactly.
    moveTo(Vec2(worldCentreOf(game->getLump(0)).x, 700) - probeOffset, 4);
    touches().move(0, touches().screenOfWorld(worldCentreOf(game->getLump(0)) - probeOffset));
    ASSERT_EQ(game->getLumpSprayTime(0), 0.0f);
    testing_support::stepFrames(32, 1.0f / 64);
    EXPECT_EQ(game->getLumpSprayTime(0), 0.5f);
    EXPECT_EQ(game->getLump(0)->getOpacity(), 127);
    EXPECT_EQ(game->getLump(0)->getTag(), 0);
    // Leaving and coming back keeps the time: the lump is done after 0.9 s in all.
    touches().move(0, touches().screenOfWorld(Vec2(300, 700) - probeOffset));
    testing_support::stepFrames(10, 1.0f / 64);
    touches().move(0, touches().screenOfWorld(worldCentreOf(game->getLump(0)) - probeOffset));
    testing_support::stepFrames(25, 1.0f / 64);
    EXPECT_EQ(game->getLump(0)->getTag(), 0);
    testing_support::stepFrames(1, 1.0f / 64);
    EXPECT_EQ(game->getLump(0)->getTag(), 1);
    EXPECT_GE(game->getLumpsDone(), 1);
    up();
}

TEST_F(PoodleStepsTest, SprayingAfterTheLastLumpPlaysNoHurtAnimation) {
    ASSERT_NO_FATAL_FAILURE(jumpTo(4));
    QXSkeletonAnimation* poodle = game->getAnimalSkeleton();
    std::set<std::string> playedWithLumps;
    auto track1 = [&] {
        engine::skeleton::TrackEntry* entry = poodle->getCurrent(1);
        return entry && entry->getAnimation() ? entry->getAnimation()->getName() : std::string();
    };
    // Over the lumps one by one: the poodle winces.
    ASSERT_NO_FATAL_FAILURE(sprayAllLumps([&] { playedWithLumps.insert(track1()); }));
    ASSERT_EQ(game->getLumpsDone(), P002_1::kLumpCount);
    EXPECT_TRUE(playedWithLumps.count("aniHurt01") || playedWithLumps.count("aniHurt02"));
    // Still over a lump area: smoke and sound go on, the poodle only idles.
    std::set<std::string> playedAfter;
    for (int f = 0; f < 4 * 20; ++f) {
        testing_support::stepFrames(1, 0.05f);
        EXPECT_FALSE(game->isPoodleHurting());
        EXPECT_TRUE(game->isSpraying());
        const std::string name = track1();
        if (name != "aniIdle02") playedAfter.insert(name);
    }
    // What was running at the last lump may finish; nothing hurt starts after it.
    EXPECT_LE(playedAfter.size(), 1u);
    EXPECT_EQ(track1(), "aniIdle02");
    up();
}

}  // namespace
}  // namespace poodle_test
