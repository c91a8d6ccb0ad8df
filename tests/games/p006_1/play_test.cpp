// The panda's foot game played through by touch: the hair shaved, the X-ray window onto the
// broken bone, five bones put back, the plaster on the foot, the cast decorated with a pen, a
// colour and a sticker, the next-step button, and the report card, with no missing asset on the
// way (one frame in eight drawn).
#include "PandaFootTest.h"

using namespace panda_foot_test;

namespace {

TEST_F(PandaFootTest, EveryStepPlayedByTouchEndsWithTheReportCard) {
    drawEvery = 8;
    enterGame(7);
    EXPECT_EQ(game->getGameNumber(), 11);
    EXPECT_EQ(game->getAnimalSkeleton()->getAnimationName(0), "aniSadidle");
    playToShave();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->clipper()->isEnabled());

    shaveAll();
    ASSERT_TRUE(game->getHairStep().isDone());
    EXPECT_EQ(game->_step, 2);
    stepSeconds(3.4f);
    ASSERT_TRUE(game->_xrayMachine->isEnabled());

    playXRay();
    ASSERT_EQ(game->_step, 3);
    EXPECT_GT(plays("P00601:004"), 0u) << "the hum on the target";
    stepSeconds(1.2f);
    EXPECT_FALSE(game->_xrayMachine->isVisible()) << "gone with the flash";

    for (int k = 0; k < P006_1::kBoneCount; ++k) placeBone(k);
    EXPECT_EQ(game->getPlacedBones(), P006_1::kBoneCount);
    EXPECT_EQ(game->_step, 4);
    stepSeconds(7.6f);
    ASSERT_TRUE(game->_gypsum->isVisible() && game->_gypsum->isEnabled());
    EXPECT_TRUE(node("panda_foot_02")->isVisible());

    dropPlaster();
    EXPECT_EQ(game->_step, 5);
    stepSeconds(2.2f);
    EXPECT_TRUE(game->_castColor->isVisible());
    ASSERT_TRUE(game->_sidebar->isEnabled());

    openCategory(0);
    EXPECT_EQ(game->getMainIndex(), 0);
    tapNode(item(0, 3));
    stepSeconds(0.2f);
    EXPECT_EQ(game->getPenIndex(), 2);
    drawOnCast();
    EXPECT_TRUE(nextButtonShown());
    openCategory(1);
    stepSeconds(0.6f);  // a switch closes, then opens
    tapNode(item(1, 4));
    stepSeconds(0.2f);
    EXPECT_EQ(game->_castColor->getTag(), 3);
    EXPECT_EQ(plays("Effect:cloth"), 1u);
    openCategory(3);
    stepSeconds(0.6f);
    dragSticker(item(3, 1), centreOf(game->_castColor) + Vec2(20, 0));
    EXPECT_EQ(plays("P00601:011"), 1u) << "the sticker landed on the cast";
    stepSeconds(1.0f);

    tapNode(game->getNextButton());
    stepFrames(1);
    EXPECT_EQ(plays("Panda:panda_02"), 1u);
    EXPECT_TRUE(cardsMade.empty());
    stepSeconds(6.0f);  // side bar out, zoom, the finish popup's 3 s
    EXPECT_EQ(game->_step, 6);
    EXPECT_EQ(cardsMade, std::vector<int>{11});
}

}  // namespace
