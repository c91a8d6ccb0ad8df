// The dog's teeth game played through by touches, from the cheek to the report card.
#include <gtest/gtest.h>

#include "DogTeethTestSupport.h"
#include "foundation/GameNumber.h"

using namespace dog_teeth_test;

TEST_F(DogTeethTest, PlayedByTouchesFromTheCheekToTheReportCard) {
    DogTeeth* game = enterGame();
    ASSERT_NE(game, nullptr);
    stepSeconds(0.6f);
    EXPECT_EQ(game->getStep(), 0);  // no step before the cheek is tapped

    // The cheek: zoom, the mouth opens, the germs come.
    tap(screenOf(game->sub("dogFaceArea")));
    ASSERT_TRUE(waitForStep(game, 1));
    ASSERT_TRUE(waitUntil([game] { return game->sub("virusClipLayer")->isVisible(); }));
    stepSeconds(0.3f);
    for (int i = 0; i < P004_1::kGermCount; ++i) {
        Node* germ = game->sub(engine::stringFormat("virus%02d", i + 1));
        // Away from its gum: the upper germs (1 and 4) down, the lower ones up.
        const float away = (i == 0 || i == 3) ? 70.0f : -70.0f;  // screen y grows downwards
        const Vec2 from = screenOf(germ);
        drag(from, from + by(0, away), 10);
        stepFrames(2);
    }
    ASSERT_TRUE(waitForStep(game, 2, 2));
    EXPECT_EQ(game->getGermsRemoved(), 4);

    // The brush: in on the tray, then held 32 frames on each group of plaque spots.
    ASSERT_TRUE(waitForTool(game->_brush));
    stepFrames(1);
    touches.down(0, screenOf(game->_brush));
    stepFrames(8);
    for (int stop : brushStops(true)) {
        touches.move(0, screenOf(game->_dirtAreas[stop]));
        stepFrames(32);
    }
    EXPECT_EQ(game->getDirtCleaned(), P004_1::kPlaqueCount);
    touches.up(0, screenOf(game->_dirtAreas[24]));
    stepFrames(1);
    ASSERT_EQ(game->getStep(), 3);

    // The water pick: held 100 frames on each half of the teeth (1.6 s clean a tooth).
    ASSERT_TRUE(waitForTool(game->_waterPick));
    stepFrames(1);
    touches.down(0, screenOf(game->_waterPick));
    stepFrames(8);
    for (int half : {0, 1}) {
        touches.move(0, rinseStop(game, half));
        stepFrames(100);
    }
    touches.up(0, rinseStop(game, 1));
    stepFrames(1);
    ASSERT_EQ(game->getStep(), 4);

    // The syringe, dropped into the mouth, settles; then its plunger goes 110 to the left.
    ASSERT_TRUE(waitForTool(game->_syringe));
    stepFrames(1);
    drag(screenOf(game->_syringe), screenOf(game->sub("mouthArea")), 10);
    ASSERT_TRUE(waitForStep(game, 5, 2));
    stepFrames(2);
    const Vec2 plunger = screenOf(game->_plunger);
    drag(plunger, plunger + by(-140, 0), 14);
    EXPECT_EQ(game->getStep(), 6);

    // The bad tooth: the bin comes up; the tooth is pulled out and dropped anywhere.
    ASSERT_TRUE(waitForTool(game->_badTooth));
    stepFrames(1);
    const Vec2 tooth = screenOf(game->_badTooth);
    drag(tooth, tooth + by(0, 100), 10, false);
    EXPECT_TRUE(game->isToothOut());
    touches.move(0, tooth + by(-200, 150));
    stepFrames(1);
    touches.up(0, tooth + by(-200, 150));
    ASSERT_TRUE(waitForStep(game, 7, 2));

    // The new tooth: the frame fades in; the third one is tapped.
    QXLayer* frame = game->getDiyFrame();
    ASSERT_TRUE(waitUntil([frame] { return frame->isVisible() && frame->getOpacity() == 255 && frame->isEnabled(); }));
    stepFrames(1);
    tap(screenOf(game->_choiceItems[2]));
    ASSERT_TRUE(waitForStep(game, 8, 2));

    // The happy end: the mouth closes on tooth 3, then the report card.
    ASSERT_TRUE(waitUntil([this] { return !cardsMade.empty(); }, 8));
    EXPECT_EQ(cardsMade, std::vector<int>{GameNumberP004_1});
    EXPECT_EQ(game->_newTooth->getTag(), 3);
}
