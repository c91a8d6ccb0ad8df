// Step 4 and the end: the choice that a drag-out does not make, the rub rate, overlapping sores,
// the two ways a sore heals, and the finish popup after the eighth heal. Also the rub area's
// edges and the coverage test that stops when the scene leaves the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatGameTest.h"
#include "engine/scene/Scene.h"
#include "toolkit/QXSprite.h"

using namespace engine;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace cat_game_test {
namespace {

class OintmentTest : public CatGameTest {
protected:
    void SetUp() override {
        CatGameTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(enterAt(4), nullptr);
    }

    QXLayer* sore(size_t index) const { return game->getSores()[index]; }
    Vec2 centreOf(size_t index) const {
        const Rect r = worldRect(sore(index));
        return Vec2(r.getMidX(), r.getMidY());
    }
    // A counted rub of the sore: the interval has passed and the point is new.
    void rub(size_t index, float dx) {
        game->setRubTime(P005_1::kRubInterval);
        game->doBubble(sore(index), centreOf(index) + Vec2(dx, 0));
    }
    void healAll() {
        for (size_t i = 0; i < game->getSores().size(); ++i)
            for (int k = 0; k < P005_1::kRubsToHeal; ++k) rub(i, static_cast<float>(k * 10));
    }
};

TEST_F(OintmentTest, ADragOutOfAnItemChoosesNothingAndATapChooses) {
    touches().tap(touches().screenOfNode(game->ointmentBox()));
    stepSeconds(0.9f);
    Node* item = node("select03");
    const Vec2 start = touches().screenOfNode(item);
    touches().down(0, start);
    stepFrames(2);
    for (int i = 1; i <= 4; ++i) {
        touches().move(0, start + Vec2(15.0f * static_cast<float>(i), 0));
        stepFrames(1);
    }
    touches().up(0, start + Vec2(60, 0));
    stepSeconds(0.6f);
    EXPECT_FALSE(game->ointment()->isVisible());
    EXPECT_TRUE(game->getDiyFrame()->isVisible());
    EXPECT_TRUE(game->getDiyFrame()->isEnabled());

    touches().tap(touches().screenOfNode(node("select07")));
    stepSeconds(0.6f);
    EXPECT_EQ(game->ointment()->getTag(), 6);
    EXPECT_TRUE(game->ointment()->isVisible());
    EXPECT_TRUE(game->ointment()->isEnabled());
    EXPECT_FALSE(game->getDiyFrame()->isVisible());
    EXPECT_EQ(game->getTouchNode(), node("layer_ointment07")->getChildByName("touch_node"));
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(node(stringFormat("layer_ointment%02d", k))->isVisible(), k == 7) << k;
}

TEST_F(OintmentTest, RubsCountOnlyAfterTheIntervalAndAFiveLongMove) {
    chooseOintment(0);
    const Vec2 p = centreOf(2);
    struct Case {
        const char* what;
        float rubTime;    // since the last counted rub
        Vec2 offset;      // of the point from the sore's middle
        int count;        // the sore's counted rubs afterwards
        float rubTimeAfter;
    };
    const Case cases[] = {
        {"the first rub after the grab (the last place is (0, 0))", 0.1f, {0, 0}, 1, 0},
        {"too soon, though it moved", 0.0999f, {20, 0}, 1, 0.0999f},
        {"held still: the interval is used up all the same", 0.2f, {0, 0}, 1, 0},
        {"moved less than 5 points", 0.2f, {4.9f, 0}, 1, 0},
        {"moved 5 points", 0.1f, {0, 5}, 2, 0},
    };
    for (const Case& c : cases) {
        game->setRubTime(c.rubTime);
        game->doBubble(sore(2), p + c.offset);
        EXPECT_EQ(sore(2)->getTag(), c.count) << c.what;
        EXPECT_FLOAT_EQ(game->rubTime(), c.rubTimeAfter) << c.what;
    }
    // Every counted rub leaves a dab of the chosen ointment in the sore.
    EXPECT_EQ(sore(2)->getChildrenCount(), 2u);
}

TEST_F(OintmentTest, OnlyTheFirstOfTwoOverlappingSoresTakesARubInOneDragStep) {
    chooseOintment(1);
    grab(game->ointment());
    const Rect a = worldRect(sore(0)), b = worldRect(sore(1));
    ASSERT_TRUE(a.intersectsRect(b));
    const Vec2 both((std::max(a.getMinX(), b.getMinX()) + std::min(a.getMaxX(), b.getMaxX())) / 2, a.getMidY());
    for (int step = 1; step <= 3; ++step) {
        moveProbeTo(game->getTouchNode(), both + Vec2(step % 2 ? 0.0f : 6.0f, 0), 400);
        EXPECT_EQ(sore(0)->getTag(), step);
        EXPECT_EQ(sore(1)->getTag(), 0);
        stepSeconds(0.12f);
    }
    release();
}

TEST_F(OintmentTest, TheFifthRubFadesAMarkOrShrinksAFungusSpotToNothingInHalfASecond) {
    chooseOintment(2);
    struct Case {
        size_t sore;
        bool fades;  // a burst mark fades; a fungus spot shrinks
    };
    const Case cases[] = {{0, true}, {5, true}, {6, false}, {7, false}};
    const int opacities[] = {204, 153, 102, 51, 0};
    const float scales[] = {0.8f, 0.6f, 0.4f, 0.2f, 0};
    for (const Case& c : cases) {
        auto* healing = dynamic_cast<QXSprite*>(sore(c.sore)->getUserRef());
        ASSERT_NE(healing, nullptr);
        EXPECT_EQ(healing->getTag(), static_cast<int>(c.sore));
        for (int k = 0; k < P005_1::kRubsToHeal; ++k) {
            rub(c.sore, static_cast<float>(k * 10));
            stepSeconds(0.5f);
            stepFrames(1);
            if (c.fades) EXPECT_EQ(healing->getOpacity(), opacities[k]) << c.sore << " rub " << k + 1;
            else EXPECT_FLOAT_EQ(healing->getScale(), scales[k]) << c.sore << " rub " << k + 1;
        }
    }
    EXPECT_EQ(game->getSoresHealed(), 4);
    // Each healed sore's own burst ("01" .. "08" by the healing sprite's tag).
    Node* bursts = node("layer_cat_blisters_particle");
    for (int k = 1; k <= P005_1::kSoreCount; ++k) {
        const bool healed = k == 1 || k == 6 || k == 7 || k == 8;
        EXPECT_EQ(bursts->getChildByName(stringFormat("%02d", k))->isVisible(), healed) << k;
    }
}

TEST_F(OintmentTest, TheEighthHealPraisesAndTheReleaseEndsHappyWithTheFinishPopupHalfASecondAfterTheTray) {
    chooseOintment(3);
    grab(game->ointment());
    healAll();
    EXPECT_EQ(game->getSoresHealed(), 8);
    EXPECT_EQ(plays("Narrator:girl"), 0u);
    stepSeconds(0.5f);
    stepFrames(1);
    EXPECT_EQ(plays("Narrator:girl"), 1u) << "praised 0.5 s after the eighth heal";

    release();
    EXPECT_EQ(game->getStep(), 5);
    EXPECT_EQ(game->getAnimalSkeleton()->getPlayingAnimationName(0), "aniHappy");
    EXPECT_EQ(plays("Cat:cat_02"), 1u);
    stepSeconds(1.0f + 0.45f);  // the tray's exit (0.5 s wait, 0.5 s move), then almost 0.5 s
    EXPECT_TRUE(cardsMade.empty());
    stepSeconds(0.1f);
    EXPECT_EQ(cardsMade, std::vector<int>{9});
}

TEST_F(OintmentTest, ThePointIsInTheRubAreaUpToItsEdges) {
    Node* area = Node::create();
    area->setContentSize(Size(60, 40));
    area->setPosition(Vec2(100, 50));
    engineScene->addChild(area);
    struct Case {
        Vec2 local;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},       {{60, 40}, true},     {{60, 0}, true},     {{0, 40}, true},  {{30, 20}, true},
        {{-0.01f, 20}, false}, {{60.01f, 20}, false}, {{30, -0.01f}, false}, {{30, 40.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game->isPosInNode(area->convertToWorldSpace(c.local), area), c.inside) << c.local.x << "," << c.local.y;
    EXPECT_FALSE(game->isPosInNode(Vec2(110, 60), nullptr));
}

TEST_F(OintmentTest, TheCoverageTestStopsWhenTheSceneLeavesTheStage) {
    // A scene at the water step reads its surface back every 0.1 s until it leaves.
    CatGame* other = CatGame::create();
    other->startAt(1);
    engineScene->addChild(other);
    stepSeconds(1.5f);
    const int readBacks = other->water().surface().getReadBackCount();
    EXPECT_GT(readBacks, 5);
    EXPECT_TRUE(other->isScheduled("TreatmentScene.coverageCheck"));
    const RefPtr<CatGame> held(other);
    other->removeFromParent();
    // Not just paused with the node: gone from the scheduler.
    EXPECT_FALSE(other->isScheduled("TreatmentScene.coverageCheck"));
    stepSeconds(0.5f);
    EXPECT_EQ(other->water().surface().getReadBackCount(), readBacks);
}

}  // namespace
}  // namespace cat_game_test
