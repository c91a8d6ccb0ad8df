// The four progress widgets over their pack layouts.
#include <gtest/gtest.h>

#include "../base/SceneBaseTestSupport.h"
#include "engine/scene/ProgressTimer.h"
#include "screens/ProgressWidgets.h"
#include "toolkit/QXLayerJson.h"

using engine::Vec2;
using namespace scene_base_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Checks the four progress widgets by running them on stepped time and comparing bar percentages,
// marker positions, states and callback counts. Each widget is created with the scene as its
// owner, given a completion callback where completion is tested, then started or set and stepped.
// The elapsed times add up within a test, so the expected values follow from the sum of the steps
// before them.
class ProgressWidgetTest : public SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        engineScene = runEmptyScene();
    }
    // Counts completion callbacks; GoogleTest builds a new fixture for each test, so it starts at
    // zero.
    int completions = 0;
};

TEST_F(ProgressWidgetTest, DefaultMovesBarAndStarInATenthOfASecondAndCompletesAtOneHundred) {
    ProgressDefault* progress = ProgressDefault::create(engineScene);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->getParent(), engineScene);
    progress->setCompletionCallback([this] { ++completions; });
    engine::Node* star = progress->getLayout()->getSubNode("starNode");
    const Vec2 start = star->getPosition();
    progress->setPercentage(50);
    stepSeconds(0.15f);
    EXPECT_FLOAT_EQ(progress->getTimer()->getPercentage(), 50);
    // The star's full way is the 500-point bar less its margin, so at 50 percent it has moved half
    // of that from where the layout put it.
    EXPECT_NEAR(star->getPositionX(), start.x + (500 - ProgressDefault::kStarMargin) * 0.5f, 0.01f);
    EXPECT_EQ(completions, 0);
    // A value above the range is held at 100: bar and star stop at their ends and completion fires
    // once. The 0.15 s wait outlasts the 0.1 s move.
    progress->setPercentage(150);
    stepSeconds(0.15f);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 100);
    EXPECT_NEAR(star->getPositionX(), start.x + 500 - ProgressDefault::kStarMargin, 0.01f);
    EXPECT_EQ(completions, 1);

    progress->show();
    stepSeconds(0.3f);
    int hidden = 0;
    progress->hide([&hidden] { ++hidden; });
    // The two steps bracket the end of hiding: the callback has not run after 0.2 s and has run
    // once by 0.3 s.
    stepSeconds(0.2f);
    EXPECT_EQ(hidden, 0);
    stepSeconds(0.1f);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ProgressWidgetTest, PointerCrossesTheGreatAndTheGoodAreaAndEndsOnce) {
    ProgressPointer* pointer = ProgressPointer::create(engineScene, "brush", 2.0f, 0.5f, 1.0f);
    ASSERT_NE(pointer, nullptr);
    pointer->setCompletionCallback([this] { ++completions; });
    engine::Node* needle = pointer->getLayout()->getSubNode("pointer");
    const Vec2 start = needle->getPosition();
    const Vec2 end = pointer->getLayout()->getSubNode("endPos")->getPosition();
    pointer->runProcess();
    // The whole way takes 2 s, so the needle is a quarter along here and half way after the next
    // step, where its x is the mean of start and end.
    stepSeconds(0.5f);
    EXPECT_EQ(pointer->getState(), ProgressPointer::StateGreat);
    stepSeconds(0.5f);
    EXPECT_NEAR(needle->getPositionX(), (start.x + end.x) / 2, 3);
    stepSeconds(0.2f);
    EXPECT_EQ(pointer->getState(), ProgressPointer::StateGood);
    pointer->pauseProcess();
    // Two seconds of pause would carry the needle past its end at 2 s if they counted. It stopped
    // at 1.2 s in the good area, and the further second after resuming takes it to 2.2 s, past the
    // end.
    stepSeconds(2);
    EXPECT_EQ(pointer->getState(), ProgressPointer::StateGood);
    pointer->runProcess();
    stepSeconds(1);
    EXPECT_EQ(pointer->getState(), ProgressPointer::StateEnd);
    EXPECT_EQ(needle->getPosition(), end);
    // Leaves time for a second completion, which must not come.
    stepSeconds(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ProgressWidgetTest, SpecialMarkersRunOverTheirOwnTimesThroughTheAreas) {
    // The areas overlap: goodLater, once reached, holds through burnt and the end, and operate
    // stays on from 0.5 upwards, while good and burnt are false again at 1.0.
    struct Case {
        float fraction;
        bool operate, notGood, halfGood, good, goodLater, burnt, ended;
    } cases[] = {
        {0.2f, false, true, false, false, false, false, false}, {0.5f, true, false, true, false, false, false, false},
        {0.7f, true, false, false, true, true, false, false},   {0.9f, true, false, false, false, true, true, false},
        {1.0f, true, false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        const ProgressSpecial::Area a = ProgressSpecial::areaOf(c.fraction);
        EXPECT_EQ(a.operate, c.operate);
        EXPECT_EQ(a.notGood, c.notGood);
        EXPECT_EQ(a.halfGood, c.halfGood);
        EXPECT_EQ(a.good, c.good);
        EXPECT_EQ(a.goodLater, c.goodLater);
        EXPECT_EQ(a.burnt, c.burnt);
        EXPECT_EQ(a.ended, c.ended);
    }
    // Counted before the failing create, since an empty list of times must give null and leave no
    // child behind.
    const size_t children = engineScene->getChildrenCount();
    EXPECT_EQ(ProgressSpecial::create(engineScene, {}), nullptr);
    EXPECT_EQ(engineScene->getChildrenCount(), children) << "a widget that failed stays out of its owner";
    ProgressSpecial* special = ProgressSpecial::create(engineScene, {1.0f, 2.0f});
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(special->getMarkerCount(), 2u);
    special->runProcess();
    // After 1 s the 1 s marker is at its end and the 2 s marker at half: 50 + 0.5 * 500 = 300.
    stepSeconds(1.0f);
    EXPECT_NEAR(special->getFraction(0), 1.0f, 0.02f);
    EXPECT_NEAR(special->getFraction(1), 0.5f, 0.02f);
    EXPECT_NEAR(special->getMarker(1)->getPositionX(), 300, 5) << "half way along the 500-point bar from 50";
    stepSeconds(1.1f);
    EXPECT_TRUE(special->getArea(0).ended && special->getArea(1).ended);
    // With a single time there is one marker to run, so the layout's second one is hidden.
    EXPECT_FALSE(ProgressSpecial::create(engineScene, {1.0f})->getLayout()->getSubNode("youbiao_02")->isVisible());
}

TEST_F(ProgressWidgetTest, VerticalFillsAtItsRateWhileRunningAndCompletesOnce) {
    ProgressVertical* vertical = ProgressVertical::create(engineScene);
    ASSERT_NE(vertical, nullptr);
    vertical->setCompletionCallback([this] { ++completions; });
    // Rates below 0 or above 1 are refused and leave the default in force.
    for (float bad : {-0.5f, 1.5f}) {
        vertical->setRate(bad);
        EXPECT_FLOAT_EQ(vertical->getRate(), ProgressVertical::kDefaultRate);
    }
    vertical->setRate(1.0f);
    vertical->runProcess();
    stepFrames(10);
    // At rate 1 the bar gains about one percent a frame, so ten frames give 10; the tolerance
    // allows for one frame more or less.
    EXPECT_NEAR(vertical->getTimer()->getPercentage(), 10, 1.01f);
    vertical->pauseProcess();
    const float paused = vertical->getTimer()->getPercentage();
    stepFrames(10);
    EXPECT_FLOAT_EQ(vertical->getTimer()->getPercentage(), paused);
    vertical->runProcess();
    // About 90 frames would fill the rest. The surplus shows that the bar stops at 100 and that
    // completion is not repeated.
    stepFrames(120);
    EXPECT_FLOAT_EQ(vertical->getTimer()->getPercentage(), 100);
    EXPECT_EQ(completions, 1);
}

}  // namespace
