// The dog's teeth game step by step: the edges each step must get right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "DogTeethTestSupport.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"
#include "engine/skeleton/Slot.h"
#include "foundation/GameNumber.h"
#include "foundation/GameUtils.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace dog_teeth_test;

namespace {

// What the slot shows: its attachment's name, empty for nothing.
std::string slotShows(QXSkeletonAnimation* skeleton, const std::string& slot) {
    const engine::skeleton::Slot* s = skeleton->findSlot(slot);
    return s && s->getAttachment() ? s->getAttachment()->getName() : "";
}

}  // namespace

// ------------------------------------------------------------------ the cheek

TEST_F(DogTeethTest, OnlyTheFirstCheekTapOpensTheMouthAndTheGermsComeWithOneSound) {
    DogTeeth* game = enterGame();
    stepSeconds(0.6f);
    const Vec2 cheek = screenOf(game->sub("dogFaceArea"));
    tap(cheek);
    tap(cheek);
    stepSeconds(2.0f);
    tap(cheek);
    stepSeconds(0.5f);
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_EQ(plays("Dog:dog_02"), 1u);     // the mouth opened once
    EXPECT_EQ(plays("P00401:004"), 1u);     // four germs, one arrival sound
    EXPECT_TRUE(game->sub("virusClipLayer")->isVisible());
}

// ------------------------------------------------------------------ the germs

TEST_F(DogTeethTest, AGermReleasedEarlySpringsBackByItsSignThenBurstsWhenPulled50WithTheFingerDown) {
    struct Case {
        int germ;      // 0 .. 3
        float pullY;   // screen points, away from its gum
        float firstY;  // sign of the first spring-back leg (node space)
    };
    const Case cases[] = {{0, 30, -1}, {1, -30, +1}, {2, -30, +1}, {3, 30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.germ);
        DogTeeth* game = enterAt(1, 1.0f);
        Node* layer = game->sub(engine::stringFormat("virus%02d", c.germ + 1));
        QXSkeletonAnimation* germ = game->_germs[c.germ];
        const Vec2 saved = QXBase::convertToQXBase(layer)->getSavedPosition();
        const Vec2 from = screenOf(layer);

        drag(from, from + by(0, c.pullY), 6);
        EXPECT_EQ(game->getGermsRemoved(), 0);
        stepFrames(3);  // into the first leg (0.069 s)
        EXPECT_GT((layer->getPositionY() - saved.y) * c.firstY, 5.0f);
        stepSeconds(0.2f);
        EXPECT_NEAR(layer->getPositionY(), saved.y, 0.01f);
        EXPECT_EQ(germ->getUserRef(), nullptr);  // its stretch is gone

        // Grabbed again and pulled 60: it bursts while the finger is still down.
        drag(from, from + by(0, c.pullY * 2), 8, false);
        stepFrames(2);
        EXPECT_EQ(game->getGermsRemoved(), 1);
        EXPECT_EQ(germ->getAnimationName(1), "aniBoom");
        EXPECT_NE(germ->getUserRef(), nullptr);
        touches.up(0, from + by(0, c.pullY * 2));
        stepFrames(2);
        // A burst germ cannot be taken again.
        drag(screenOf(layer), screenOf(layer) + by(0, c.pullY * 2), 8);
        EXPECT_EQ(game->getGermsRemoved(), 1);
        engineScene->removeChild(game);
    }
}

TEST_F(DogTeethTest, AGermsStretchRunsFromItsGumToTheGermEvenUnderAnotherParent) {
    DogTeeth* game = enterAt(1, 1.0f);
    // The gum's marker moved under the background, keeping its place on screen.
    Node* gum = game->sub("virus01_add");
    GameUtils::layerChange(gum, game->sub("layer_bg"), 0);
    Node* layer = game->sub("virus01");
    const Vec2 from = screenOf(layer);
    drag(from, from + by(-20, 30), 6, false);  // held, short of 50
    auto* stretch = dynamic_cast<QXSprite*>(game->_germs[0]->getUserRef());
    ASSERT_NE(stretch, nullptr);
    const Vec2 v = worldOf(layer) - worldOf(stretch);
    EXPECT_NEAR(worldOf(stretch).distance(worldOf(gum)), 0, 0.01f);
    EXPECT_NEAR(stretch->getRotation(), std::atan2(v.x, v.y) * 57.29578f, 0.1f);
    EXPECT_NEAR(stretch->getContentSize().height * stretch->getScaleY(), v.length(), 0.1f);
    touches.up(0, from + by(-20, 30));
    stepFrames(1);
}

TEST_F(DogTeethTest, FourQuickBurstsAdvanceOnceWithOnePraise) {
    DogTeeth* game = enterAt(1, 1.0f);
    for (int i = 0; i < P004_1::kGermCount; ++i) {
        const Vec2 from = screenOf(game->sub(engine::stringFormat("virus%02d", i + 1)));
        drag(from, from + by(0, (i == 0 || i == 3) ? 60.0f : -60.0f), 3);
    }
    EXPECT_EQ(game->getGermsRemoved(), 4);
    stepSeconds(1.0f);
    EXPECT_EQ(game->getStep(), 2);
    EXPECT_EQ(plays("Narrator:girl"), 1u);
    EXPECT_EQ(plays("Common:MoveIn"), 1u);  // the tray came in once
}

// ------------------------------------------------------------------ chosen teeth and plaque

TEST_F(DogTeethTest, FourOrFiveDistinctBlackTeethKeepOnlyTheirPlaqueSlots) {
    std::set<size_t> sizes;
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L, 21L, 34L}) {
        SCOPED_TRACE(seed);
        DogTeeth* game = enterGame(seed);
        const std::vector<int>& black = game->getBlackIndices();
        sizes.insert(black.size());
        ASSERT_GE(black.size(), 4u);
        ASSERT_LE(black.size(), 5u);
        EXPECT_EQ(std::set<int>(black.begin(), black.end()).size(), black.size());
        std::set<int> kept;
        for (int k : black) {
            ASSERT_TRUE(k >= 0 && k < P004_1::kBlackToothCount);
            kept.insert(P004_1::kBlackToothPlaque[k]);
        }
        stepSeconds(0.6f);
        tap(screenOf(game->sub("dogFaceArea")));
        stepSeconds(1.0f);  // zoom (0.5 s), then 0.2 s into the mouth opening
        for (int j = 1; j <= P004_1::kPlaqueCount; ++j) {
            const std::string slot = engine::stringFormat("plaque%02d", j);
            SCOPED_TRACE(slot);
            if (kept.count(j)) EXPECT_EQ(slotShows(game->_animalSkeleton, slot), slot);
            else EXPECT_EQ(slotShows(game->_animalSkeleton, slot), QXSkeletonAnimation::kReplacementName);
        }
        engineScene->removeChild(game);
    }
    EXPECT_EQ(sizes, (std::set<size_t>{4, 5}));
}

// ------------------------------------------------------------------ brushing

TEST_F(DogTeethTest, APlaqueSpotClearsOnItsThirtyFirstFrameAndTwoUntouchedSpotsStillFinish) {
    DogTeeth* game = enterAt(2);
    touches.down(0, screenOf(game->_brush));
    stepFrames(8);

    // One spot, frame by frame: the opacity falls 4.25 a frame, cut to a whole number.
    touches.move(0, screenOf(game->_dirtAreas[0]));
    stepFrames(30);
    EXPECT_EQ(game->_dirtSprites[0]->getTag(), 0);
    EXPECT_EQ(game->_dirtSprites[0]->getOpacity(), 105);
    stepFrames(1);
    EXPECT_EQ(game->_dirtSprites[0]->getTag(), 1);

    // All but the last two: 2 x 255 left is under a tenth of 26 x 255, so the step is done.
    for (int stop : brushStops(false)) {
        touches.move(0, screenOf(game->_dirtAreas[stop]));
        stepFrames(32);
    }
    EXPECT_EQ(game->getDirtCleaned(), P004_1::kPlaqueCount);
    EXPECT_EQ(game->_dirtSprites[24]->getOpacity(), 255);
    EXPECT_EQ(game->_dirtSprites[25]->getOpacity(), 255);
    EXPECT_EQ(plays("Narrator:girl"), 1u);
    EXPECT_EQ(game->getStep(), 2);  // until the brush is released
    touches.up(0, screenOf(game->_dirtAreas[22]));
    stepFrames(1);
    EXPECT_EQ(game->getStep(), 3);
}

// ------------------------------------------------------------------ rinsing

TEST_F(DogTeethTest, TheRinsePraiseComesOnceWhetherTheLastTwoTeethClearInOneFrameOrApart) {
    // The last two teeth under the jet, from these amounts of blackness: equal ones clear in the
    // same frame, where counting the cleaned teeth alone would have missed the praise.
    for (float second : {1.0f, 0.6f}) {
        SCOPED_TRACE(second);
        audio.backend().clearEvents();
        DogTeeth* game = enterAt(3);
        const int n = static_cast<int>(game->_blackTeeth.size());
        for (int i = 2; i < n; ++i) {
            game->_blackTeeth[i]->setTag(1);
            static_cast<Node*>(game->_blackTeeth[i]->getUserRef())->setScale(0);
        }
        game->_blackCleaned = n - 2;
        static_cast<Node*>(game->_blackTeeth[1]->getUserRef())->setScale(second);
        game->_blackAreas[1]->setPosition(game->_blackAreas[0]->getPosition());

        touches.down(0, screenOf(game->_waterPick));
        stepFrames(8);
        touches.move(0, screenOf(game->_blackAreas[0]));
        int firstClear = 0, secondClear = 0;
        for (int frame = 1; frame <= 100; ++frame) {
            stepFrames(1);
            if (!firstClear && game->_blackTeeth[0]->getTag() == 1) firstClear = frame;
            if (!secondClear && game->_blackTeeth[1]->getTag() == 1) secondClear = frame;
        }
        EXPECT_GT(firstClear, 0);
        EXPECT_EQ(firstClear == secondClear, second == 1.0f);
        EXPECT_EQ(plays("Narrator:girl"), 1u);
        touches.up(0, screenOf(game->_blackAreas[0]));
        stepFrames(1);
        EXPECT_EQ(game->getStep(), 4);
        engineScene->removeChild(game);
    }
}

// ------------------------------------------------------------------ syringe and plunger

TEST_F(DogTeethTest, ThePlungerMovesOnlyLeftAndStopsAt110WhereTheTouchEnds) {
    DogTeeth* game = enterAt(4);
    // Dropped beside the mouth it goes back; in the mouth it settles.
    const Vec2 onTray = screenOf(game->_syringe);
    drag(onTray, by(150, 100), 8);
    stepSeconds(1.5f);
    EXPECT_EQ(game->getStep(), 4);
    EXPECT_EQ(screenOf(game->_syringe), onTray);
    EXPECT_TRUE(game->_syringe->isEnabled());
    drag(screenOf(game->_syringe), screenOf(game->sub("mouthArea")), 8);
    ASSERT_TRUE(waitForStep(game, 5, 2));

    const float savedX = game->_plunger->getSavedPosition().x;
    const Vec2 at = screenOf(game->_plunger);
    drag(at, at + by(60, 0), 6);
    EXPECT_FLOAT_EQ(game->_plunger->getPositionX(), savedX);
    drag(at, at + by(-40, 0), 4);
    EXPECT_FLOAT_EQ(game->_plunger->getPositionX(), savedX - 40);
    EXPECT_EQ(game->getStep(), 5);

    // Past the limit: it stops there, the touch ends by itself, and later moves do nothing.
    const Vec2 again = screenOf(game->_plunger);
    drag(again, again + by(-200, 0), 10, false);
    EXPECT_FLOAT_EQ(game->_plunger->getPositionX(), savedX - 110);
    EXPECT_EQ(game->getStep(), 6);
    touches.move(0, again + by(-260, 0));
    stepFrames(1);
    touches.move(0, again + by(-300, 0));
    stepFrames(1);
    EXPECT_FLOAT_EQ(game->_plunger->getPositionX(), savedX - 110);
    touches.up(0, again + by(-300, 0));
    stepFrames(1);
    EXPECT_EQ(plays("P00401:015"), 1u);
}

// ------------------------------------------------------------------ the bad tooth

TEST_F(DogTeethTest, TheToothMovesOnlyDownAtAThirdOfTheFingerAndIsOutAt20) {
    struct Case {
        float fingerDown;  // screen points
        bool out;
    };
    for (const Case& c : {Case{30, false}, Case{80, true}}) {
        SCOPED_TRACE(c.fingerDown);
        DogTeeth* game = enterAt(6);
        const float savedY = game->_badTooth->getSavedPosition().y;
        const Vec2 at = screenOf(game->_badTooth);
        touches.down(0, at);
        stepFrames(20);  // the grab's nudge of 7 has run
        const float grabbedY = game->_badTooth->getPositionY();
        EXPECT_NEAR(grabbedY, savedY - 7, 0.01f);
        touches.move(0, at + by(0, -40));  // upwards: nothing
        stepFrames(1);
        EXPECT_FLOAT_EQ(game->_badTooth->getPositionY(), grabbedY);
        touches.move(0, at + by(0, -40 + c.fingerDown));
        stepFrames(1);
        EXPECT_EQ(game->isToothOut(), c.out);
        if (c.out) {
            stepSeconds(0.2f);  // the last 20 down
            EXPECT_NEAR(game->_badTooth->getPositionY(), savedY - 40, 0.01f);
            EXPECT_FALSE(game->_badTooth->isVisible());
        } else {
            // The finger's way down counts at 0.3.
            EXPECT_NEAR(game->_badTooth->getPositionY(), grabbedY - 0.3f * c.fingerDown, 0.01f);
        }
        touches.up(0, at + by(0, -40 + c.fingerDown));
        stepSeconds(1.5f);
        if (c.out) {
            EXPECT_EQ(game->getStep(), 7);
            EXPECT_EQ(game->_trash->getTag(), 0);  // the lid closed again
        } else {
            EXPECT_NEAR(game->_badTooth->getPositionY(), savedY, 0.01f);
            EXPECT_EQ(game->_badTooth->getTag(), 0);  // free to be grabbed again
            EXPECT_EQ(game->getStep(), 6);
            const size_t wobbles = plays("P00401:016");
            stepSeconds(5.0f);  // the wobble hint again, 3 to 5 s after the tooth is back
            EXPECT_GT(plays("P00401:016"), wobbles);
        }
        engineScene->removeChild(game);
    }
}

// ------------------------------------------------------------------ the new tooth and the end

TEST_F(DogTeethTest, OneNewToothPickOnlyAndTheFinalSkinIsTheChosenTooth) {
    DogTeeth* game = enterAt(7, 1.6f);
    // A drag across an item picks nothing.
    const Vec2 fourth = screenOf(game->_choiceItems[3]);
    drag(fourth, fourth + by(80, 0), 6);
    EXPECT_EQ(game->_newTooth->getTag(), 0);

    tap(screenOf(game->_choiceItems[4]));
    stepFrames(6);
    tap(screenOf(game->_choiceItems[1]));  // during the frame's fade
    stepSeconds(6.0f);
    EXPECT_EQ(game->_newTooth->getTag(), 5);
    EXPECT_EQ(game->_animalSkeleton->getSkeleton()->getSkin()->getName(), "newteeth05");
    EXPECT_EQ(cardsMade, std::vector<int>{GameNumberP004_1});
}
