// Scene switches through the bridge's helpers.
#include <gtest/gtest.h>

#include "bridge/ui/QXUtils.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using engine::Director;
using engine::Scene;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class ShowSceneTest : public testing_support::EngineTest {
protected:
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
};

}  // namespace

TEST_F(ShowSceneTest, ReplacesAtOnceOrThroughAFade) {
    runEmptyScene();
    Scene* second = Scene::create();
    // With a duration of 0 there is no transition in between: one frame later the second scene
    // itself is running.
    QXUtils::showScene(second, 0);
    stepFrames(1);
    EXPECT_EQ(running(), second);

    Scene* third = Scene::create();
    QXUtils::showScene(third, 0.5f);
    stepFrames(1);
    // While the fade lasts, the running scene is the transition and the third scene is only its
    // incoming one. The assertion comes first because the casts below hold only for a transition.
    ASSERT_TRUE(running()->isTransition());
    EXPECT_EQ(static_cast<engine::TransitionFade*>(running())->getInScene(), third);
    EXPECT_FLOAT_EQ(static_cast<engine::TransitionFade*>(running())->getDuration(), 0.5f);
    // 0.6 s outlasts the 0.5 s fade, so the third scene has taken over.
    stepSeconds(0.6f);
    EXPECT_EQ(running(), third);

    // A transition of the caller's own.
    Scene* fourth = Scene::create();
    QXUtils::showScene(engine::TransitionFade::create(0.2f, fourth, engine::Color3B::WHITE));
    stepSeconds(0.3f);
    EXPECT_EQ(running(), fourth);
}

TEST_F(ShowSceneTest, NothingChangesWithoutAScene) {
    testing_support::LogCapture log;
    Scene* scene = runEmptyScene();
    QXUtils::showScene(nullptr, 0.5f);
    QXUtils::showScene(nullptr);
    QXUtils::showScene(scene, 0.5f);  // a fade to the scene already running
    // A fade begun by mistake would last 0.5 s and still be the running scene after two frames.
    stepFrames(2);
    EXPECT_EQ(running(), scene);
    EXPECT_FALSE(running()->isTransition());
}
