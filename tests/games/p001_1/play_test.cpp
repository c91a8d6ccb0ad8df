// The rabbit's ear game played through by dragging each tool onto its target: bandages into the
// bin, every germ sprayed, a pad chosen and both ears wiped, drops into both ears, the happy end
// and the report card, with no missing asset on the way (one frame in four drawn).
#include "RabbitEarTest.h"

using namespace rabbit_ear_test;

namespace {

TEST_F(RabbitEarTest, EveryStepPlayedByDraggingToolsOntoTargetsEndsWithTheReportCard) {
    drawEvery = 4;
    enterGame(7);
    EXPECT_EQ(game->getGameNumber(), 1);
    EXPECT_EQ(game->getAnimalSkeleton()->getAnimationName(0), "aniSadidle2");
    playToBandages();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->getTrash()->isVisible());

    throwBandages();
    EXPECT_EQ(game->_bandagesBinned, 2);
    ASSERT_EQ(game->_step, 2);
    EXPECT_TRUE(game->_sprayBottle->isEnabled());

    Finger finger;
    sprayAllGerms(finger);
    EXPECT_EQ(game->_germsBurst, static_cast<int>(game->_germs.size()));
    EXPECT_GT(plays("P00401:010"), 0u);
    EXPECT_GT(plays("P00101:002"), 0u) << "the germs sit on the ears: spraying them makes smoke";
    EXPECT_EQ(game->_step, 2) << "the step changes on the release";
    finger.up();
    stepSeconds(2.2f);
    ASSERT_EQ(game->_step, 3);
    EXPECT_TRUE(game->_cottonBox->isVisible());

    choosePad(3);
    EXPECT_EQ(game->_cottonLayer->getTag(), 2);
    EXPECT_TRUE(game->_cottonLayer->isEnabled());
    finger.down(centreOf(game->_cottonLayer));
    stepFrames(2);
    ASSERT_NE(game->_cotton, nullptr);
    wipe(finger, game->_dirtL, 120);
    EXPECT_FALSE(game->_dirtL->isVisible());
    wipe(finger, game->_dirtR, 120);
    EXPECT_TRUE(game->_dirtDone);
    finger.up();
    stepSeconds(2.2f);
    ASSERT_EQ(game->_step, 4);

    holdDropsOver(finger, game->_goodEarL, 210, true);
    holdDropsOver(finger, game->_goodEarR, 210, false);
    EXPECT_EQ(game->_earsHealed, 2);
    EXPECT_EQ(game->_earDropsL, 4);
    EXPECT_EQ(game->_earDropsR, 4);
    finger.up();
    stepSeconds(1.1f);
    ASSERT_EQ(game->_step, 5);
    EXPECT_EQ(plays("Rabbit:rabbit_02"), 1u);
    EXPECT_TRUE(cardsMade.empty());
    stepSeconds(5.0f);  // the happy animation, 0.5 s, and the finish popup's 3 s
    EXPECT_EQ(cardsMade, std::vector<int>{1});
    EXPECT_EQ(game->getAnimalSkeleton()->getAnimationName(1), "aniHappyidle");
}

}  // namespace
