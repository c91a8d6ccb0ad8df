// The parrot's feather game played through by dragging each tool onto its target: the vial held
// on the three spots, both broken feathers sewn line by line (the one the arrow does not point at
// first), a comb chosen and the four folded feathers combed, the happy end and the report card,
// with no missing asset on the way (one frame in four drawn).
#include "ParrotFeatherTest.h"

using namespace parrot_feather_test;

namespace {

TEST_F(ParrotFeatherTest, EveryStepPlayedByDraggingToolsOntoTargetsEndsWithTheReportCard) {
    drawEvery = 4;
    enterGame(7);
    EXPECT_EQ(game->getGameNumber(), 5);
    EXPECT_EQ(game->getAnimalSkeleton()->getAnimationName(0), "aniSadidle2");
    playToVial();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->_vial->isEnabled());
    EXPECT_EQ(plays("Parrot:parrot_01"), 1u);

    // Step 1: the vial on each spot.
    Finger finger;
    cleanAllSpots(finger);
    EXPECT_TRUE(game->_allDirtCleaned);
    EXPECT_EQ(game->_vialDirt->getOpacity(), 255);
    EXPECT_GT(plays("P00301:001"), 0u);
    EXPECT_EQ(plays("Effect:correct"), 3u);
    EXPECT_EQ(game->_step, 1) << "the step changes on the release";
    finger.up();
    stepSeconds(2.2f);
    ASSERT_EQ(game->_step, 2);
    ASSERT_TRUE(game->_needle->isVisible());

    // Step 2: the arrow's feather second.
    TipArrowSprite* arrow = game->getTipArrow();
    ASSERT_NE(arrow, nullptr);
    auto pointedAt = [this] {
        const Vec2 at = game->getTipArrow()->getPosition();
        for (QXSprite* feather : game->_brokenFeathers)
            if ((feather->getPosition() + Vec2(50, 50) - at).length() < 60) return feather;
        return static_cast<QXSprite*>(nullptr);
    };
    QXSprite* second = pointedAt();
    ASSERT_NE(second, nullptr);
    QXSprite* first = second == game->_brokenFeathers[0] ? game->_brokenFeathers[1] : game->_brokenFeathers[0];
    finger.down(centreOf(game->_needle.get()));
    stepFrames(8);
    ASSERT_NE(game->needleCopy(), nullptr);
    sewFeather(finger, first);
    EXPECT_EQ(game->_repairedFeathers, 1);
    EXPECT_EQ(game->_featherSkeleton->getTag(), 5);
    EXPECT_GE(plays("P00301:003"), 5u);
    stepSeconds(2.5f);
    EXPECT_EQ(first->getTag(), 2);
    EXPECT_EQ(first->getSpriteFileName().find("_broken"), std::string::npos) << "the whole picture";
    EXPECT_FALSE(game->_frameOpen);
    EXPECT_EQ(pointedAt(), second) << "the arrow moves to the other feather";
    sewFeather(finger, second);
    EXPECT_EQ(game->_repairedFeathers, 2);
    stepSeconds(2.5f);
    EXPECT_EQ(second->getTag(), 2);
    EXPECT_EQ(game->_step, 2) << "the needle must still be released";
    finger.up();
    stepSeconds(2.2f);
    ASSERT_EQ(game->_step, 3);
    EXPECT_EQ(game->getTouchNode(), game->_comb->getChildByName("touch_node"));

    // Step 3: the fourth comb, rubbed over each folded feather.
    chooseComb(4);
    EXPECT_EQ(game->_comb->getTag(), 3);
    ASSERT_TRUE(game->_comb->isEnabled());
    finger.down(centreOf(game->_comb));
    stepFrames(8);
    for (QXSprite* feather : game->_foldedFeathers) {
        finger.bringOnto(probe(), centreOf(feather) + Vec2(0, 60));
        rub(finger, feather, 62);
        EXPECT_EQ(feather->getTag(), 1);
    }
    EXPECT_EQ(game->_combedFeathers, 4);
    EXPECT_EQ(game->_step, 3);
    finger.up();
    EXPECT_EQ(plays("Parrot:parrot_02"), 1u);
    stepSeconds(1.1f);
    ASSERT_EQ(game->_step, 4);
    EXPECT_TRUE(cardsMade.empty());
    stepSeconds(1.0f);
    EXPECT_EQ(cardsMade, std::vector<int>{5});
}

}  // namespace
