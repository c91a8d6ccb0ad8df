/*
 * Checks how touch positions are stored and converted, first on bare Touch objects and then from
 * end to end through a window. The first test feeds in view-space points by hand and compares the
 * view and world readings. The second builds a scaled view, attaches a listener to a node in the
 * running scene and injects two fingers, whose callbacks write to one shared log. The order of
 * that log shows which finger got which event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/TouchInjector.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TouchInjector;

namespace {

class TouchTest : public EngineTest {};

// The tolerance of 0.001 absorbs floating-point rounding from flipping and scaling.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

TEST_F(TouchTest, KeepsItsStartAndPreviousPointsAndFlipsYIntoWorldSpace) {
    RefPtr<Touch> t(new Touch());
    t->release();  // the RefPtr holds the only reference
    t->setTouchInfo(4, 100, 700);
    EXPECT_EQ(t->getID(), 4);
    expectNear(t->getLocation(), Vec2(100, 68));  // window height 768
    expectNear(t->getPreviousLocation(), Vec2(100, 68));
    expectNear(t->getDelta(), Vec2::ZERO);

    t->setTouchInfo(4, 130, 650);
    t->setTouchInfo(4, 160, 600);
    expectNear(t->getLocationInView(), Vec2(160, 600));
    expectNear(t->getPreviousLocationInView(), Vec2(130, 650));
    expectNear(t->getStartLocationInView(), Vec2(100, 700));
    expectNear(t->getStartLocation(), Vec2(100, 68));
    // World y goes from 768 - 650 = 118 to 768 - 600 = 168, hence +50 although view y fell.
    expectNear(t->getDelta(), Vec2(30, 50));  // view y grows downwards, world y upwards

    // Game code builds touches at a world point by going to view space and back.
    Touch synthetic;
    Vec2 ui = Director::getInstance()->convertToUI(Vec2(321, 123));
    synthetic.setTouchInfo(0, ui.x, ui.y);
    expectNear(synthetic.getLocation(), Vec2(321, 123));
}

TEST_F(TouchTest, WindowTouchesReachListenersPerFingerInWorldSpace) {
    // The larger ratio wins: 1536 / 768 = 2 against 2048 / 1363, about 1.5. Only 1024 of the 1363
    // units of width stay visible.
    makeView(2048, 1536, 1363, 768, false);  // no border: scale 2, the sides cropped
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> log;
    std::vector<Vec2> began;
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        log.push_back("began" + std::to_string(t->getID()));
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { log.push_back("moved" + std::to_string(t->getID())); };
    l->onTouchEnded = [&](Touch* t, Event*) {
        // The front entry belongs to finger 1, so this holds only while finger 1 is the one that
        // gets lifted.
        expectNear(t->getStartLocation(), began.front());
        log.push_back("ended" + std::to_string(t->getID()));
    };
    l->onTouchCancelled = [&](Touch* t, Event*) { log.push_back("cancelled" + std::to_string(t->getID())); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);

    TouchInjector fingers;
    Vec2 a = fingers.screenOfWorld(Vec2(500, 300));
    Vec2 b = fingers.screenOfWorld(Vec2(900, 600));
    fingers.down(1, a);
    fingers.down(2, b);
    // Stops here if a touch was lost, as the next lines index both entries.
    ASSERT_EQ(began.size(), 2u);
    expectNear(began[0], Vec2(500, 300));
    expectNear(began[1], Vec2(900, 600));
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getAllTouches().size(), 2u);
    fingers.move(1, a + Vec2(10, 0));
    fingers.up(1, a + Vec2(10, 0));
    // Finger 1 is already up, so only finger 2 is left to cancel.
    Director::getInstance()->getOpenGLView()->cancelAllTouches();
    EXPECT_EQ(log, (std::vector<std::string>{"began1", "began2", "moved1", "ended1", "cancelled2"}));
    EXPECT_TRUE(Director::getInstance()->getOpenGLView()->getAllTouches().empty());
}

}  // namespace
