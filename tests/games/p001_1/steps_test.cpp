// The rules of the rabbit's ear game that a careless change would break: where the germs go,
// how contact adds up, what makes smoke, the bin with two bandages in the air, when the spray
// step ends, the frame counts of the wipe and the healing, pads over nothing, the fifth drop,
// an ear shrinking after the release, and one pad at a time.
#include <map>

#include "RabbitEarTest.h"
#include "engine/base/Log.h"

using namespace rabbit_ear_test;

namespace {

// Checks single rules of the rabbit's ear game by entering it with a fixed seed, going to the step
// in question and reading the game's fields after a counted number of frames. Tests about a later
// step enter the game, jump there and then drive a finger over the scene, while those about
// bandages start from the beginning and wait for the bin. Time is counted in frames of 1/60 s, and
// many waits sit just before or just after a delay in the game, so a changed speed or delay means
// recounting them here.
class RabbitStepTest : public RabbitEarTest {
protected:
    // After the zoom, straight to the step (its tray on screen and its tool enabled).
    void jumpToStep(int step) {
        // The game must already be entered. The step number is written directly, so nothing the
        // earlier steps would have done has happened: bandages, germs and dirt are as the game set
        // them up. The second wait gives the tray time to arrive before a test reaches for the
        // tool.
        stepSeconds(1.1f);
        game->_step = step;
        game->nextStep();
        stepSeconds(1.1f);
    }
    // The slot number is kept in the germ's user tag, apart from its plain tag, which is 0 until
    // the germ bursts and 1 afterwards. Returns null for a slot without a germ, which is how the
    // smoke test finds a bare spot.
    QXSkeletonAnimation* germOnSlot(int slot) const {
        for (QXSkeletonAnimation* germ : game->_germs)
            if (static_cast<int>(germ->getUserTag()) == slot) return germ;
        return nullptr;
    }
};

// Sixteen seeds stand in for the random placement, so the bounds are checked on many layouts
// rather than on one lucky draw.
TEST_F(RabbitStepTest, GermsSitTwoOrThreeOnEachEarWithFiveAndOneToThreeWithFour) {
    std::map<int, int> gamesWith;  // germ count -> games
    for (long seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        enterGame(seed);
        const int count = static_cast<int>(game->_germs.size());
        ASSERT_TRUE(count == 4 || count == 5);
        ++gamesWith[count];
        int left = 0, right = 0;
        // User tags 0 to 2 are the left ear and 3 and up the right; the conditional picks which
        // counter is incremented.
        for (QXSkeletonAnimation* germ : game->_germs) ++(germ->getUserTag() > 2 ? right : left);
        EXPECT_EQ(left, game->_germsLeftL);
        EXPECT_EQ(right, game->_germsLeftR);
        // Five germs can only split 3 and 2, since three is the most an ear takes; four may split
        // 2 and 2 or 3 and 1, hence the lower minimum.
        EXPECT_GE(std::min(left, right), count == 5 ? 2 : 1);
        EXPECT_LE(std::max(left, right), 3);
        game->removeFromParent();
    }
    // Without these two checks the loop would still pass if every seed gave the same count, and
    // one of the two rules would go untested.
    EXPECT_GT(gamesWith[4], 0);
    EXPECT_GT(gamesWith[5], 0);
}

TEST_F(RabbitStepTest, ContactAddsUpOverPassesAndEachEarIsPraisedOnceAfterItsLastGerm) {
    enterGame(3);
    jumpToStep(2);
    QXSkeletonAnimation* germ = game->_germs[0];
    Finger finger;
    finger.down(centreOf(game->_sprayBottle));
    stepFrames(8);
    finger.bringOnto(game->getTouchNode(), centreOf(germ));
    // The approach itself may already have added some contact, so the 30 frames (0.5 s) are
    // measured as a difference and not from zero.
    const float before = game->_germContactTimes[0];
    finger.holdOn(game->getTouchNode(), [germ] { return centreOf(germ); }, 30);
    EXPECT_NEAR(game->_germContactTimes[0] - before, 0.5f, 0.01f);
    EXPECT_EQ(germ->getAnimationName(0), "aniIdle2");
    finger.moveTo(centreOf(germ) + Vec2(0, -250));  // off the germ: it idles again, the time stays
    EXPECT_EQ(germ->getAnimationName(0), "aniIdle");
    EXPECT_EQ(germ->getTag(), 0);
    const float kept = game->_germContactTimes[0];
    EXPECT_GE(kept, 0.5f);

    finger.bringOnto(game->getTouchNode(), centreOf(germ), 1);
    // Worked out from the time kept before the probe came back. With 0.5 s kept, about 0.3 s is
    // left, or 18 frames; the tolerance of one and a half frames leaves room for the approach
    // move. Had leaving the germ reset its time, the loop would need the full burst time and fail.
    const float needed = P001_1::kGermBurstSeconds - kept;
    int frames = 0;
    while (germ->getTag() == 0 && frames < 60) {
        finger.holdOn(game->getTouchNode(), [germ] { return centreOf(germ); }, 1);
        ++frames;
    }
    EXPECT_EQ(germ->getTag(), 1);
    EXPECT_NEAR(frames / 60.0f, needed, 1.5f / 60) << "0.5 s, then 0.3 s more bursts it";
    EXPECT_EQ(germ->getAnimationName(0), "aniBoom");
    EXPECT_GE(plays("P00401:010_1"), 1u);

    // The rest, ear by ear: the ear's praise 0.3 s after its last germ, once.
    const size_t praiseBefore = plays("Effect:vary");
    // Fifty frames are about 0.83 s, enough to burst a germ from nothing. Germs already burst are
    // skipped.
    for (QXSkeletonAnimation* other : game->_germs) {
        if (other->getTag() != 0) continue;
        finger.bringOnto(game->getTouchNode(), centreOf(other), 2);
        finger.holdOn(game->getTouchNode(), [other] { return centreOf(other); }, 50);
    }
    // The counters start at the number of germs on each ear and end at -1, one below what counting
    // down the germs gives, and they are there before the praise has been waited for.
    EXPECT_EQ(game->_germsLeftL, -1);
    EXPECT_EQ(game->_germsLeftR, -1);
    stepSeconds(0.35f);
    EXPECT_EQ(plays("Effect:vary") - praiseBefore, 2u);
    EXPECT_EQ(plays("Rabbit:rabbit_01"), 1u) << "the sad reaction after the last germ";
    finger.up();
}

TEST_F(RabbitStepTest, SprayingAnEarWithoutAGermMakesSmokeAndAGermOutsideTheEarsBurstsWithout) {
    enterGame(5);
    jumpToStep(2);
    // Slots count from 0 and the scene's markers from 1, so an empty slot 2 is sprayed at
    // virusPos03.
    int empty = -1;
    for (int slot = 0; slot < P001_1::kGermSlots && empty < 0; ++slot)
        if (!germOnSlot(slot)) empty = slot;
    ASSERT_GE(empty, 0) << "at most five germs on six slots";
    const std::string marker = engine::stringFormat("virusPos%02d", empty + 1);
    Finger finger;
    finger.down(centreOf(game->_sprayBottle));
    stepFrames(8);
    finger.bringOnto(game->getTouchNode(), worldPositionOf(node(marker)));
    stepFrames(20);
    EXPECT_TRUE(game->isSpraying());
    EXPECT_GE(plays("P00101:002"), 1u);
    // Smoke over a bare spot must not count as contact with a germ on a neighbouring slot.
    for (float t : game->_germContactTimes) EXPECT_EQ(t, 0);

    // A germ taken off the ears, down onto the rabbit's body.
    QXSkeletonAnimation* germ = game->_germs[0];
    // Unbound from the skeleton first, so that the new position is the one set here. The probe
    // then stops 150 to the side of the germ, off the ears, so that the spraying ends before the
    // baselines are read.
    game->getAnimalSkeleton()->removeBindNode(germ);
    germ->setPosition(germ->getPosition() + Vec2(0, -260));
    finger.bringOnto(game->getTouchNode(), centreOf(germ) + Vec2(-150, 0));
    EXPECT_FALSE(game->isSpraying());
    stepSeconds(1.1f);  // the last puffs are gone
    const size_t sprays = plays("P00101:002");
    const float sprayTime = game->getSprayTime();
    // Sound count, spray time and child count are all read once the old puffs have gone; a puff
    // still fading would change the child count by itself and hide or fake a new one.
    const size_t children = game->getSceneJson()->getChildrenCount();
    finger.bringOnto(game->getTouchNode(), centreOf(germ), 2);
    finger.holdOn(game->getTouchNode(), [germ] { return centreOf(germ); }, 50);
    EXPECT_EQ(germ->getTag(), 1);
    EXPECT_FALSE(game->isSpraying());
    EXPECT_EQ(plays("P00101:002"), sprays);
    EXPECT_EQ(game->getSceneJson()->getChildrenCount(), children) << "no puff";
    EXPECT_EQ(game->getSprayTime(), sprayTime);
    finger.up();
}

TEST_F(RabbitStepTest, TwoBandagesInTheAirTheLidClosesAfterTheLastLandingAndTheBinLeavesAfterTheSecond) {
    enterGame(2);
    stepSeconds(1.5f);  // zoomed, the bin still on its way
    Finger early;
    early.down(centreOf(game->_bandageL));
    stepFrames(1);
    early.moveTo(centreOf(game->getTrash()), 3);
    early.up();
    EXPECT_TRUE(game->_bandageL->isVisible()) << "refused until the bin has arrived";
    EXPECT_EQ(game->getTrashPending(), 0);
    stepSeconds(0.7f);
    QXLayer* bin = game->getTrash();
    const float binUp = bin->getPositionY();
    // Two touch ids, so that both bandages can be on their way at once.
    Finger first(0), second(1);
    first.down(centreOf(game->_bandageL));
    stepFrames(1);
    EXPECT_TRUE(game->isTrashOpen());
    first.moveTo(centreOf(bin), 3);
    first.up();
    stepFrames(6);  // 0.1 s later the second one goes
    second.down(centreOf(game->_bandageR));
    stepFrames(1);
    second.moveTo(centreOf(bin), 3);
    second.up();
    EXPECT_EQ(game->getTrashPending(), 2);
    EXPECT_TRUE(game->isTrashBusy());
    tapNode(bin);  // ignored while items fly
    EXPECT_TRUE(game->isTrashOpen());

    // The flight takes 0.8 s from the release. Ten frames have gone by since the first one (6
    // waiting, 1 after the touch, 3 moving), so about 0.63 s remain, plus a margin of 0.02 s. The
    // second bandage is those ten frames behind, about 0.17 s, and is still in the air here; the
    // next 0.2 s brings it down.
    stepSeconds(0.8f - 10 / 60.0f + 0.02f);  // the first has landed
    EXPECT_EQ(game->_bandagesBinned, 1);
    stepSeconds(0.2f);  // the second has landed
    EXPECT_EQ(game->_bandagesBinned, 2);
    EXPECT_TRUE(game->isTrashOpen()) << "the lid waits 0.3 s after the last landing";
    stepSeconds(0.32f);
    EXPECT_FALSE(game->isTrashOpen());
    EXPECT_EQ(game->getTrashPending(), 0);
    stepSeconds(0.8f);
    EXPECT_LT(bin->getPositionY(), binUp - 100) << "the bin leaves";
    EXPECT_EQ(plays("Common:trashDrop"), 2u);
    stepSeconds(1.5f);
    EXPECT_EQ(game->_step, 2);
}

TEST_F(RabbitStepTest, ABottleReleasedWithGermsLeftGoesBackToTheTrayAndIsTakenAgain) {
    enterGame(6);
    jumpToStep(2);
    const Vec2 onTray = game->_sprayBottle->getPosition();
    Node* clone = game->sprayClone();
    Finger finger;
    finger.down(centreOf(game->_sprayBottle));
    stepFrames(8);
    EXPECT_FALSE(game->_sprayBottle->isVisible());
    EXPECT_TRUE(clone->isVisible()) << "what the player holds is the clone";
    QXSkeletonAnimation* germ = game->_germs[0];
    finger.bringOnto(game->getTouchNode(), centreOf(germ));
    // Twenty frames are a third of a second, too short to burst the germ, so the step cannot end
    // on this release.
    finger.holdOn(game->getTouchNode(), [germ] { return centreOf(germ); }, 20);
    finger.up();
    EXPECT_FALSE(game->isSpraying());
    // Disabled while it travels back, so it cannot be grabbed until it is shown on the tray again.
    EXPECT_FALSE(game->_sprayBottle->isEnabled());
    stepSeconds(0.95f);  // faded out (0.3 s), back, shown again (0.57 s)
    EXPECT_EQ(game->_sprayBottle->getPosition(), onTray);
    EXPECT_TRUE(game->_sprayBottle->isVisible());
    EXPECT_TRUE(game->_sprayBottle->isEnabled());
    EXPECT_FALSE(clone->isVisible());
    EXPECT_EQ(game->_step, 2);
    finger.down(centreOf(game->_sprayBottle));
    stepFrames(8);
    EXPECT_TRUE(clone->isVisible());
    EXPECT_EQ(plays("Common:itemGrab"), 2u);
    finger.up();
}

TEST_F(RabbitStepTest, TheTrayLeavesOnlyOnTheReleaseAfterTheLastGerm) {
    enterGame(4);
    jumpToStep(2);
    const float trayIn = game->getPlate()->getPositionX();
    Finger finger;
    sprayAllGerms(finger);
    ASSERT_EQ(game->_germsBurst, static_cast<int>(game->_germs.size()));
    EXPECT_EQ(plays("Rabbit:rabbit_01"), 1u);
    stepSeconds(1.5f);  // held on
    EXPECT_EQ(game->_step, 2);
    EXPECT_FLOAT_EQ(game->getPlate()->getPositionX(), trayIn);
    finger.up();
    // The step number changes at once on the release, while the tray and the cotton box follow
    // later; code that reads the number alone would take the next step for ready too early.
    EXPECT_EQ(game->_step, 3);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(game->getPlate()->getPositionX(), trayIn) << "the tray waits 0.5 s";
    EXPECT_FALSE(game->_cottonBox->isVisible());
    stepSeconds(0.7f);
    EXPECT_GT(game->getPlate()->getPositionX(), trayIn + 300);
    EXPECT_TRUE(game->_cottonBox->isVisible()) << "the next step has begun when the tray was out";
}

TEST_F(RabbitStepTest, FramesToWipeADirtAndToHealAnEar) {
    struct Row {
        const char* what;
        int step;
        int frames;
    };
    // The wipe helper's callers hold for 120 frames, just above the 116 here, so a slower wipe
    // breaks the played-through tests as well.
    for (const Row& row : {Row{"wipe a dirt", 3, 116}, Row{"heal an ear", 4, 52}}) {
        SCOPED_TRACE(row.what);
        enterGame(1);
        jumpToStep(row.step);
        int frames = 0;
        if (row.step == 3) {
            choosePad(1);
            Finger finger;
            finger.down(centreOf(game->_cottonLayer));
            stepFrames(20);  // the pad has come to the finger; nothing under it
            QXSprite* dirt = game->_dirtL;
            // One move onto the dirt, then count the frames of wiping.
            finger.bringOnto(game->_cotton, centreOf(dirt), 1);
            // The one-frame move onto the dirt has already wiped once. The limit of 300 makes a
            // wipe that never finishes fail on the count instead of hanging.
            frames = 1;
            while (dirt->isVisible() && frames < 300) {
                finger.holdOn(game->_cotton, [dirt] { return centreOf(dirt); }, 1);
                ++frames;
            }
            // 116 frames at 2 each give 232, so the stain on the pad is not yet fully opaque when
            // the dirt disappears.
            EXPECT_EQ(game->_cottonDirt->getOpacity(), 232) << "2 a frame, cut";
            finger.up();
        } else {
            // The ear at its target: only the fade is left.
            game->getAnimalSkeleton()->findBone("earL2")->setScaleX(P001_1::kEarHealedScale);
            // Four drops bring the target to about 0.87, so this stands for an ear that has had
            // them all.
            game->_earTargetScaleL = 0.87f - 0.0001f;
            // No bottle is taken in this branch, so the test starts the per-frame update that runs
            // the fade.
            game->scheduleUpdate();
            while (!game->_earHealedL && frames < 300) {
                stepFrames(1);
                ++frames;
            }
            EXPECT_EQ(game->slotOpacity("earL2"), 0);
            EXPECT_EQ(game->_earsHealed, 1);
        }
        EXPECT_EQ(frames, row.frames);
        game->removeFromParent();
    }
}

TEST_F(RabbitStepTest, APadOverNoDirtChangesNothingAndPlaysNothing) {
    enterGame(1);
    jumpToStep(3);
    choosePad(5);
    Finger finger;
    finger.down(centreOf(game->_cottonLayer));
    stepFrames(2);
    // The pad is held 200 below the dirt for 60 frames, which on the dirt would have wiped about
    // half of it.
    finger.bringOnto(game->_cotton, centreOf(game->_dirtL) + Vec2(0, -200));
    stepFrames(60);
    EXPECT_EQ(game->_dirtL->getOpacity(), 255);
    EXPECT_EQ(game->_dirtR->getOpacity(), 255);
    EXPECT_EQ(game->_cottonDirt->getOpacity(), 0);
    EXPECT_EQ(plays("P00101:004"), 0u);
    finger.up();
}

TEST_F(RabbitStepTest, TheFifthDropOnAnEarCountsOnlyWithTheOtherEarUnderTheProbe) {
    enterGame(1);
    jumpToStep(4);
    Finger finger;
    QXSprite* left = game->_goodEarL;
    holdDropsOver(finger, left, 120, true);  // 6 drops
    EXPECT_EQ(game->_earDropsL, 4);
    EXPECT_EQ(game->_earDropsR, 0) << "drops beyond the fourth on the left ear alone are lost";
    EXPECT_NEAR(game->_earTargetScaleL, 0.87f, 1e-5f);

    // Between the ears the probe touches both: the next drops count for the right one.
    const Vec2 gap((centreOf(left).x + centreOf(game->_goodEarR).x) / 2, centreOf(left).y);
    // At the midpoint both flags are set, and the left ear already has its four drops. Its count
    // must stay at 4 while the drop goes to the right ear; at the pace of six drops in 120 frames,
    // 0.65 s is long enough for at least one.
    finger.bringOnto(game->getTouchNode(), gap, 1);
    ASSERT_TRUE(game->_bottleOverEarL && game->_bottleOverEarR);
    stepSeconds(0.65f);
    EXPECT_EQ(game->_earDropsL, 4);
    EXPECT_GE(game->_earDropsR, 1);
    finger.up();
}

TEST_F(RabbitStepTest, AnEarKeepsShrinkingAfterTheReleaseWithTheProbeStillOverIt) {
    enterGame(1);
    jumpToStep(4);
    Finger finger;
    holdDropsOver(finger, game->_goodEarR, 45, true);  // two drops or more
    ASSERT_GE(game->_earDropsR, 2);
    finger.up();
    EXPECT_TRUE(game->_bottleOverEarR);
    const float atRelease = game->earScale("earR2");
    stepFrames(30);
    // Thirty frames of shrinking, but never below the target the drops have set. The check after
    // it makes sure the ear had not already reached that target at the release, which would prove
    // nothing.
    EXPECT_NEAR(game->earScale("earR2"), std::max(game->_earTargetScaleR, atRelease - 30 * P001_1::kEarShrinkPerFrame),
                1e-4f);
    EXPECT_LT(game->earScale("earR2"), atRelease);
    EXPECT_FLOAT_EQ(game->earScale("earL2"), 1.0f) << "the other ear's flag was never set";
}

TEST_F(RabbitStepTest, ANewPadIsRefusedWhileTheOldOneFades) {
    enterGame(1);
    jumpToStep(3);
    choosePad(9);
    Finger finger;
    finger.down(centreOf(game->_cottonLayer));
    stepFrames(20);
    QXSprite* first = game->_cotton;
    ASSERT_NE(first, nullptr);
    finger.up();
    stepFrames(10);
    // This touch lands ten frames into the fade. It must neither replace the pad nor play the pad
    // sound, which is why only two plays are expected at the end for three touches.
    finger.down(centreOf(game->_cottonLayer));
    stepFrames(2);
    EXPECT_EQ(game->_cotton, first) << "still fading";
    finger.up();
    stepSeconds(0.5f);
    EXPECT_EQ(game->_cotton, nullptr);
    EXPECT_EQ(game->_cottonDirt, nullptr);
    finger.down(centreOf(game->_cottonLayer));
    stepFrames(2);
    EXPECT_NE(game->_cotton, nullptr);
    EXPECT_EQ(plays("P00101:003"), 2u);
    finger.up();
}

}  // namespace

namespace {

TEST_F(RabbitStepTest, LeavingWithABandageInTheHandFreesTheToolsThatHoldAClone) {
    enterGame(1);
    playToBandages();
    Finger finger;
    finger.down(centreOf(game->_bandageL));
    stepFrames(2);
    ASSERT_NE(game->_bandageL->getUserRef(), nullptr) << "the bandage holds its clone";
    // Taken before the scene goes, so that both tools outlive it and their counts can still be
    // read.
    engine::RefPtr<Node> bandage(game->_bandageL), bottle(game->_sprayBottle);
    game->removeFromParent();
    game = nullptr;
    // One frame lets the pool drop its pending references. If a tool and its clone held each
    // other, the counts below would stay above 1.
    stepFrames(1);
    EXPECT_EQ(bandage->getReferenceCount(), 1u) << "only this test holds the bandage";
    EXPECT_EQ(bottle->getReferenceCount(), 1u) << "only this test holds the spray bottle";
    finger.up();
}

}  // namespace
