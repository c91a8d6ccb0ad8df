#pragma once
// A treatment game's test fixture: the game built from the generated pack on a quarter-size window
// of the design resolution, entered without a transition, with frames visited and one in
// `drawEvery` drawn as well.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../screens/base/SceneBaseTestSupport.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "screens/PBase.h"
#include "toolkit/QXLayerJson.h"

template <class GameScene>
class GameSceneTest : public scene_base_test::SceneBaseTest {
protected:
    // The game built with the generator seeded, entered (the entry hook runs once it is added).
    GameScene* enterGame(long seed = 1) {
        if (!engineScene) {
            // The same points as the design, a sixteenth of the pixels.
            makeView(341, 192, 1363, 768);
            engine::Director* director = engine::Director::getInstance();
            _drawService = director->addFrameService([this, director](float) {
                const bool draw = drawEvery > 0 && director->getTotalFrames() % drawEvery == 0;
                director->setSceneDrawer(draw ? std::function<void(engine::Scene*)>() : [](engine::Scene* scene) {
                    scene->visit(nullptr, engine::Mat4::IDENTITY, 0);
                });
            });
            engineScene = runEmptyScene();
        }
        engine::Random::seed(seed);
        game = PBase::createScene<GameScene>(nullptr);
        EXPECT_NE(game, nullptr);
        engineScene->addChild(game);
        return game;
    }
    engine::Node* node(const std::string& name) const { return game->getSceneJson()->getSubNode(name); }

    void TearDown() override {
        if (!IsSkipped() && _drawService >= 0) {
            engine::Director::getInstance()->removeFrameService(_drawService);
            engine::Director::getInstance()->setSceneDrawer(nullptr);
        }
        SceneBaseTest::TearDown();
    }

    // The scripted plays draw some of their frames; the step tests only run them.
    int drawEvery = 0;
    GameScene* game = nullptr;

private:
    int _drawService = -1;
};
