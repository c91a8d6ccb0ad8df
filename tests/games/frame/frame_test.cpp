// The treatment frame: creation order, the step machine and its leaving guard, the tool cycle, the
// spray, the bin, the choice frame and the hint arrow, driven through a test game.
#include <gtest/gtest.h>

#include "FrameTestGame.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/PLoader.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;
using frame_test::FrameTest;
using frame_test::FrameTestGame;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::TouchInjector;

namespace {

Vec2 worldOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

// Screen point of a node's probe (or its own place).
Vec2 screenAt(const Node* node) {
    TouchInjector touches;
    return touches.screenOfWorld(worldOf(node));
}

// The screen point that puts the tool's probe over the target, for a tool held at its centre.
Vec2 screenToPutProbeOn(const Node* tool, const Node* probe, const Node* target) {
    const Vec2 probeOffset = worldOf(probe) - worldOf(tool);
    TouchInjector touches;
    return touches.screenOfWorld(worldOf(target) - probeOffset);
}

int puffCount(QXLayerJson* layout) {
    int puffs = 0;
    for (Node* child : layout->getChildren()) puffs += child->getLocalZOrder() == TreatmentScene::kPuffZOrder;
    return puffs;
}

int arrowCount(Node* parent) {
    int arrows = 0;
    for (Node* child : parent->getChildren()) arrows += dynamic_cast<TipArrowSprite*>(child) != nullptr;
    return arrows;
}

// Runs the game up to its spray step with the tray in place.
FrameTestGame* toSprayStep(FrameTest& test, FrameTestGame* game) {
    stepSeconds(1.2f);  // zoom (0.5 s) and the tray's entry (0.5 s wait, 0.5 s move) are under way
    stepSeconds(0.8f);
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_TRUE(game->bottle->isEnabled());
    return game;
}

// Holds the bottle over the target for the given time, then lets go.
void spray(FrameTestGame* game, float seconds) {
    TouchInjector touches;
    const Vec2 grab = screenAt(game->bottle);
    touches.down(0, grab);
    stepFrames(1);
    const Vec2 onTarget = screenToPutProbeOn(game->bottle, game->getTouchNode(), game->target);
    touches.move(0, grab + (onTarget - grab) * 0.5f);
    stepFrames(1);
    touches.move(0, onTarget);
    stepSeconds(seconds);
    touches.up(0, onTarget);
    stepFrames(1);
}

}  // namespace

// ------------------------------------------------------------------ creation and entry

TEST_F(FrameTest, RegisteredFactoryBuildsTheGameInCreationOrderAndEntryStartsTheFirstStep) {
    PLoader loader(99, &FrameTestGame::createSceneNode, &FrameTestGame::asyncLoadSceneResource);
    ASSERT_EQ(PLoader::getLoader(99), &loader);
    int data = 0;
    auto* game = static_cast<FrameTestGame*>(loader.getCreateSceneSelector()(&data));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getSceneData(), &data);
    EXPECT_EQ(game->order, (std::vector<std::string>{"initPlate", "initTools"}));
    // The tray waits outside the right edge, the bin below the screen, the animal idles.
    EXPECT_FLOAT_EQ(game->getPlate()->getPositionX(), game->getVisibleRect().getMaxX() + 190);
    EXPECT_FLOAT_EQ(game->getTrash()->getPositionY(), game->getVisibleRect().getMinY() - 200);
    ASSERT_NE(game->getAnimalSkeleton(), nullptr);
    EXPECT_FALSE(game->getAnimalSkeleton()->isSkeletonAniCompleted(0));
    EXPECT_FALSE(game->bottle->isVisible());
    EXPECT_TRUE(game->stepsRun.empty());

    if (!engineScene) engineScene = runEmptyScene();
    engineScene->addChild(game);
    EXPECT_EQ(game->order, (std::vector<std::string>{"initPlate", "initTools", "onEntered", "startFirstStep"}));
    EXPECT_EQ(game->stepsRun[0], 1);
    stepSeconds(0.15f);
    EXPECT_EQ(game->order.back(), "bindNodesToAni");  // 0.1 s after creation
}

// A bound sprite keeps its place at the binding whatever the scale of the skeleton and of the
// background it stands in (the zoom), and then moves with the bone.
TEST_F(FrameTest, ABoundSpriteStaysWhereItWasHoweverTheAnimalIsScaled) {
    struct Case {
        float skeletonScale;
        float backgroundScale;
    };
    const Case cases[] = {{1, 1}, {1.5f, 1}, {1, 1.2f}, {0.8f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skeletonScale << " in " << c.backgroundScale);
        FrameTestGame* game = enterGame(false);
        QXSkeletonAnimation* animal = game->getAnimalSkeleton();
        animal->stopAllAnimation();  // the bone stands still
        animal->setScale(c.skeletonScale);
        game->getSceneJson()->getSubLayer("layer_bg")->setScale(c.backgroundScale);
        stepFrames(1);
        const Vec2 before = TreatmentScene::worldOf(game->target);
        ASSERT_TRUE(game->bindSpriteToBone(game->target, "eyel"));
        stepFrames(2);
        EXPECT_NEAR(TreatmentScene::worldOf(game->target).distance(before), 0, 0.5f);
        const Vec2 bone = animal->getBoneWorldPosition("eyel");
        animal->setPosition(animal->getPosition() + Vec2(30, 0));
        stepFrames(2);
        EXPECT_NEAR((TreatmentScene::worldOf(game->target) - before).x,
                    (animal->getBoneWorldPosition("eyel") - bone).x, 0.5f);
        game->removeFromParent();
    }
}

TEST_F(FrameTest, TwoToolStepsToTheFinish) {
    FrameTestGame* game = toSprayStep(*this, enterGame());
    spray(game, 0.6f);
    stepSeconds(1.2f);  // bottle fades, tray leaves; step 2 brings the tray and the bin
    EXPECT_EQ(game->stepsRun[2], 1);
    EXPECT_FALSE(game->bottle->isVisible());
    stepSeconds(1.1f);

    TouchInjector touches;
    for (QXSprite* item : {game->itemA, game->itemB}) {
        ASSERT_TRUE(item->isEnabled());
        const Vec2 from = screenAt(item);
        const Vec2 to = screenAt(game->getTrash()->getChildByName("trash_front"));
        touches.down(0, from);
        stepFrames(1);
        touches.move(0, (from + to) * 0.5f);
        stepFrames(1);
        touches.move(0, to);
        stepFrames(1);
        touches.up(0, to);
        stepSeconds(1.3f);
    }
    EXPECT_EQ(game->thrown, 2);
    // Thrown items removed themselves.
    EXPECT_EQ(game->itemA->getParent(), nullptr);
    EXPECT_EQ(game->itemB->getParent(), nullptr);
    stepSeconds(1.2f);  // the bin leaves, then the happy end
    EXPECT_EQ(game->stepsRun[3], 1);
    stepSeconds(2.0f);  // happy animation, its completion, 0.5 s, popFinish
    EXPECT_EQ(cardsMade, (std::vector<int>{1}));
    EXPECT_EQ(plays("Common:trashDrop"), 2u);
    EXPECT_GE(plays("Effect:vary") + plays("Rabbit:rabbit_02"), 1u);
}

// ------------------------------------------------------------------ leaving and refusals

TEST_F(FrameTest, HomeDuringTheTraysExitStartsNoNextTool) {
    FrameTestGame* game = toSprayStep(*this, enterGame());
    spray(game, 0.6f);
    stepSeconds(0.7f);  // the tray is moving out
    tapNode(game->getHomeButton());
    ASSERT_TRUE(game->isLeaving());
    stepSeconds(2.0f);
    EXPECT_EQ(game->stepsRun.count(2), 0u);
    EXPECT_FALSE(game->itemA->isVisible());
    EXPECT_FLOAT_EQ(game->getTrash()->getPositionY(), game->getVisibleRect().getMinY() - 200);
    EXPECT_EQ(switches.size(), 1u);
}

TEST_F(FrameTest, AToolGrabbedBeforeItsTrayArrivesIsRefused) {
    FrameTestGame* game = enterGame();
    stepSeconds(0.7f);  // zoom over: step 1, the tray still on its way
    ASSERT_EQ(game->getStep(), 1);
    ASSERT_TRUE(game->bottle->isVisible());
    EXPECT_FALSE(game->bottle->isEnabled());
    const Vec2 before = game->bottle->getPosition();
    TouchInjector touches;
    const Vec2 grab = screenAt(game->bottle);
    touches.down(0, grab);
    touches.move(0, grab + Vec2(-80, 40));
    stepFrames(2);
    touches.up(0, grab + Vec2(-80, 40));
    stepFrames(1);
    EXPECT_EQ(game->bottleGrabs, 0);
    EXPECT_EQ(game->bottle->getPosition(), before);
    EXPECT_EQ(plays("Common:itemGrab"), 0u);

    stepSeconds(1.0f);  // arrived: the same touch is taken now
    touches.down(0, screenAt(game->bottle));
    stepFrames(1);
    touches.up(0, screenAt(game->bottle));
    EXPECT_EQ(game->bottleGrabs, 1);
}

TEST_F(FrameTest, AMissSendsTheToolBackAndEnablesItAfterItsShow) {
    FrameTestGame* game = toSprayStep(*this, enterGame());
    const Vec2 home = game->bottle->getPosition();
    spray(game, 0.2f);  // not enough
    EXPECT_FALSE(game->bottle->isEnabled());
    stepSeconds(0.35f);  // faded out: back in its place, being shown again
    EXPECT_EQ(game->bottle->getPosition(), home);
    EXPECT_EQ(game->bottle->getLocalZOrder(), game->bottle->getSavedZOrder());
    EXPECT_EQ(plays("Common:popIn"), 1u);
    stepSeconds(0.8f);
    EXPECT_TRUE(game->bottle->isEnabled());
    EXPECT_EQ(game->getStep(), 1);
}

// ------------------------------------------------------------------ spray

TEST_F(FrameTest, SprayingOffTargetMakesNoPuffNoSoundAndFreezesTheTimer) {
    FrameTestGame* game = toSprayStep(*this, enterGame());
    TouchInjector touches;
    const Vec2 grab = screenAt(game->bottle);
    touches.down(0, grab);
    stepFrames(1);
    const Vec2 aside = grab + Vec2(-300, 0);  // probe far from the spot
    touches.move(0, aside);
    stepSeconds(0.5f);
    EXPECT_EQ(puffCount(game->getSceneJson()), 0);
    EXPECT_EQ(plays("P00101:002"), 0u);
    EXPECT_FLOAT_EQ(game->getSprayTime(), 0);
    EXPECT_FALSE(game->isSpraying());

    // On the spot: a puff every 0.15 s, the remainder carried; the loop sound plays.
    const Vec2 onTarget = screenToPutProbeOn(game->bottle, game->getTouchNode(), game->target);
    touches.move(0, onTarget);
    stepFrames(1);
    touches.move(0, onTarget + Vec2(1, 0));
    stepFrames(30);  // about 0.5 s: three puffs, 0.05 s carried
    EXPECT_TRUE(game->isSpraying());
    EXPECT_EQ(puffCount(game->getSceneJson()), 3);
    EXPECT_NEAR(game->getSprayTime(), 31 / 60.0f - 0.45f, 1e-3);
    EXPECT_EQ(plays("P00101:002"), 1u);

    // Off again: stops, the timer freezes where it was.
    touches.move(0, aside);
    stepFrames(1);
    const float frozen = game->getSprayTime();
    stepFrames(20);
    EXPECT_FALSE(game->isSpraying());
    EXPECT_FLOAT_EQ(game->getSprayTime(), frozen);
    touches.up(0, aside);
    stepSeconds(1.2f);
    EXPECT_EQ(puffCount(game->getSceneJson()), 0);  // puffs remove themselves
}

// ------------------------------------------------------------------ bin

TEST_F(FrameTest, TwoQuickThrowsCloseTheLidPointThreeSecondsAfterTheLastLandingAndTapsWaitMeanwhile) {
    FrameTestGame* game = enterGame(false);
    game->trashIn();
    stepSeconds(1.1f);
    int landed = 0;
    game->openTrashLid();
    ASSERT_TRUE(game->isTrashOpen());
    game->itemA->setVisible(true);
    game->itemB->setVisible(true);
    game->throwToTrash(game->itemA, [&] { ++landed; });
    // A tap on the bin while an item flies does nothing.
    game->onTrashLayerClicked(game->getTrash(), nullptr);
    EXPECT_TRUE(game->isTrashOpen());
    stepSeconds(0.1f);
    game->throwToTrash(game->itemB, [&] { ++landed; });
    EXPECT_EQ(game->getTrashPending(), 2);

    stepSeconds(0.72f);  // A has landed (0.8 s)
    EXPECT_EQ(landed, 1);
    stepSeconds(0.32f);  // A's lid check: B still pending
    EXPECT_TRUE(game->isTrashOpen());
    EXPECT_EQ(game->getTrashPending(), 1);
    stepSeconds(0.04f);  // B's lid check (0.3 s after its landing at 0.9 s)
    EXPECT_EQ(landed, 2);
    EXPECT_FALSE(game->isTrashOpen());
    EXPECT_EQ(game->getTrashPending(), 0);
    EXPECT_EQ(plays("Common:trashDrop"), 2u);
    EXPECT_EQ(plays("Common:trashOpen"), 1u);
    EXPECT_EQ(game->itemA->getParent(), nullptr);
}

// ------------------------------------------------------------------ choice frame

TEST_F(FrameTest, AChoiceDraggedOutPicksNothingAndTheFrameStaysOpenForAnother) {
    FrameTestGame* game = enterGame(false);
    stepSeconds(0.1f);
    game->setStep(FrameTestGame::kChoiceStep);
    game->box->setVisible(true);
    tapNode(game->box);
    stepSeconds(0.9f);  // the frame fades in
    QXLayer* frame = game->getDiyFrame();
    ASSERT_TRUE(frame->isVisible());
    ASSERT_TRUE(frame->isEnabled());
    ASSERT_EQ(game->getChoiceItems().size(), 9u);

    // Press item 3 and drag it out sideways.
    TouchInjector touches;
    QXLayer* third = game->getChoiceItems()[2];
    const Vec2 start = touches.screenOfNode(third);
    touches.down(0, start);
    stepFrames(1);
    for (int i = 1; i <= 4; ++i) {
        touches.move(0, start + Vec2(15.0f * i, 0));
        stepFrames(1);
    }
    touches.up(0, start + Vec2(60, 0));
    stepFrames(2);
    EXPECT_FALSE(game->cotton->isVisible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(third->getPosition(), third->getSavedPosition());

    // Another item is taken by a tap: its variant shows, the frame closes, the tool is enabled.
    tapNode(game->getChoiceItems()[5]);
    stepSeconds(0.7f);
    EXPECT_TRUE(game->cotton->isVisible());
    EXPECT_TRUE(game->cotton->getChildByName("box06")->isVisible());
    EXPECT_FALSE(game->cotton->getChildByName("box03")->isVisible());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(game->cotton->getTag(), 5);
    EXPECT_TRUE(game->cotton->isEnabled());
    ASSERT_NE(game->getTipArrow(), nullptr);  // the hint that follows a choice
}

// ------------------------------------------------------------------ hint arrow

TEST_F(FrameTest, TheHintArrowIsNeverDoubled) {
    FrameTestGame* game = enterGame();
    game->playButtonArrowTip(3);
    TipArrowSprite* first = game->getTipArrow();
    ASSERT_NE(first, nullptr);
    first->retain();
    game->playButtonArrowTip(3);
    game->playButtonArrowTip(0);
    EXPECT_NE(game->getTipArrow(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    EXPECT_EQ(arrowCount(game->target->getParent()), 1);
    EXPECT_EQ(game->getTipArrow()->getLocalZOrder(), TreatmentScene::kTipArrowZOrder);
    EXPECT_FLOAT_EQ(game->getTipArrow()->getRotation(), -45);
    stepSeconds(0.2f);
    EXPECT_TRUE(game->getTipArrow()->isVisible());
}
