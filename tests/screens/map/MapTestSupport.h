#pragma once
// Header-only (each test folder is its own binary). The clinic map under test: the scene base's
// fixture (pack, store, recording audio, recorded scene switches) with the message table loaded,
// a day of patients set up in the run state, and helpers to enter the map as from the home page
// or as a return from a game, wait in coarse frames, and drag and tap the way the host does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../base/SceneBaseTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "foundation/MessageTemplate.h"
#include "screens/MissionManager.h"
#include "screens/P051.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace map_test {

using engine::Vec2;

class MapTest : public scene_base_test::SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        // 1 January 2026, noon: the mission card's date in any time zone near UTC.
        engine::Clock::useVirtualTime(1767268800000);
        MessageTemplate::InitData();
        Common::sound.stopAll();
        Common::sound.clearAllExcept(std::vector<std::string>{});
    }

    // The day's patients, all waiting unless states are given.
    static void setDay(const std::vector<int>& games, std::vector<int> states = {}) {
        if (states.empty()) states.assign(games.size(), MissionManager::kWaiting);
        MissionManager::setGameInfos(games);
        MissionManager::setGameStates(states);
    }
    // The run state of a return from a finished game launched with the background at x.
    static void finishedGame(int game, int finishCount, float backgroundX) {
        GameSaveData* save = GameSaveData::getInstance();
        save->setPreGameIdx(game);
        save->setIsFinishOne(true);
        save->setFinishCount(finishCount);
        save->setIntoPos(Vec2(backgroundX, 0));
    }

    // A new map, entered (no transition: it has appeared once added).
    P051* enterMap() {
        if (!engineScene) engineScene = runEmptyScene();
        auto* map = static_cast<P051*>(P051::createSceneNode(nullptr));
        EXPECT_NE(map, nullptr);
        if (map) engineScene->addChild(map);
        return map;
    }
    // A map entered with the background saved at x, as after backing out of a game: no tour.
    P051* enterMapAt(float backgroundX) {
        GameSaveData::getInstance()->setIntoPos(Vec2(backgroundX, 0));
        return enterMap();
    }

    // Waits in frames of 1/20 s: the map's timers are long and drawing every 1/60 s is slow.
    static void wait(float seconds) { testing_support::stepSeconds(seconds, 0.05f); }

    // Waits frame by frame (1/20 s) until done holds; false when it does not within maxSeconds.
    template <class Done>
    static bool waitUntil(Done done, float maxSeconds = 5) {
        for (float t = 0; t < maxSeconds; t += 0.05f) {
            if (done()) return true;
            testing_support::stepFrames(1, 0.05f);
        }
        return done();
    }

    static std::string playing(QXSkeletonAnimation* skeleton, int track = 0) {
        const engine::skeleton::TrackEntry* entry = skeleton ? skeleton->getCurrent(track) : nullptr;
        return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
    }

    // Screen pixels of a world point (the window is one pixel a point unless a test changes it).
    static Vec2 screenOf(const Vec2& world) {
        testing_support::TouchInjector touches;
        return touches.screenOfWorld(world);
    }
    static void tapWorld(const Vec2& world) {
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfWorld(world));
    }
    // A horizontal drag over an empty stretch of the map (above the rooms, left of the counter):
    // down, a move of dx points every frame of `frames`, up.
    static void dragBy(float dx, int frames = 5, float worldY = 700) {
        testing_support::TouchInjector touches;
        Vec2 at(400, worldY);
        touches.down(0, screenOf(at));
        for (int i = 0; i < frames; ++i) {
            testing_support::stepFrames(1);
            at.x += dx / frames;
            touches.move(0, screenOf(at));
        }
        touches.up(0, screenOf(at));
    }

    static QXSkeletonAnimation* layoutSkeleton(P051* map, const char* name) {
        return map->getSceneJson()->getSubSkeleton(name);
    }
    static engine::Node* layoutNode(P051* map, const std::string& name) { return map->getSceneJson()->getSubNode(name); }
    static std::string heartLabel(P051* map) { return map->getSceneJson()->getSubLabel("heartLabel")->getString(); }

    // The flying hearts of the map (skeletons at the hearts' z order on the scene).
    static std::vector<QXSkeletonAnimation*> flyingHearts(P051* map) {
        std::vector<QXSkeletonAnimation*> hearts;
        for (engine::Node* child : map->getChildren()) {
            if (child->getLocalZOrder() != P051::kHeartZ) continue;
            if (auto* heart = dynamic_cast<QXSkeletonAnimation*>(child)) hearts.push_back(heart);
        }
        return hearts;
    }
    static Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }

    // A seed whose first draw of the game's random source lies in [low, high).
    static long seedWithFirstDraw(double low, double high) {
        for (long seed = 1;; ++seed) {
            engine::Random::seed(seed);
            const double r = engine::Random::nextDouble();
            if (r >= low && r < high) return seed;
        }
    }
};

}  // namespace map_test
