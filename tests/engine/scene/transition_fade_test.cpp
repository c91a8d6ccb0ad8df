// The colour fade of a scene switch: what it shows over time and how it hands the scenes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingTestHelpers.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scheduler/Scheduler.h"
#include "support/SceneGlTest.h"
#include "support/TouchInjector.h"

using namespace engine;
using namespace draw_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// A scene filled with one colour that records its lifecycle calls.
class RecordingScene : public Scene {
public:
    static RecordingScene* create(const std::string& name, const Color4B& color, std::vector<std::string>* log) {
        auto* scene = createObject<RecordingScene>();
        scene->_name = name;
        scene->_log = log;
        scene->addChild(LayerColor::create(color));
        return scene;
    }
    void onEnter() override {
        _log->push_back(_name + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(_name + " enter done");
        Scene::onEnterTransitionDidFinish();
        // As a game screen starts its animations once it is on show.
        if (_animatesOnShow) runAction(DelayTime::create(60));
    }
    void onExitTransitionDidStart() override {
        _log->push_back(_name + " exit start");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(_name + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        _log->push_back(_name + " cleanup");
        Scene::cleanup();
    }

    bool _animatesOnShow = false;

private:
    std::string _name;
    std::vector<std::string>* _log = nullptr;
};

class TransitionFadeTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        useWindow(32, 32);
        _a = RecordingScene::create("A", Color4B(0, 0, 255, 255), &_log);
        Director::getInstance()->runWithScene(_a.get());
        stepFrames(1);
        _log.clear();
        _b = RecordingScene::create("B", Color4B(0, 255, 0, 255), &_log);
    }

    Rgba centre() { return readFrame().at(16, 16); }

    std::vector<std::string> _log;
    RefPtr<RecordingScene> _a, _b;
};

TEST_F(TransitionFadeTest, FadesOutThroughTheColourAndInFromIt) {
    TransitionFade* fade = TransitionFade::create(0.8f, _b.get(), Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isTransition());
    EXPECT_EQ(fade->getOutScene(), _a.get());
    Director::getInstance()->replaceScene(fade);
    stepFrames(1);  // the transition enters; its fade starts with the next frame
    EXPECT_EQ(Director::getInstance()->getRunningScene(), fade);
    EXPECT_EQ(_log, (std::vector<std::string>{"A exit start", "B enter"}));
    EXPECT_COLOR_NEAR(centre(), Rgba(0, 0, 255, 255), 0);

    // The colour layer blends with straight alpha, which also scales the frame's alpha channel
    // on the way (0.5 x 0.5 + 1 x 0.5): only a picture saved mid-fade would show it.
    stepSeconds(0.2f);  // a quarter: the old scene half covered
    EXPECT_COLOR_NEAR(centre(), Rgba(127, 127, 255, 191), 4);
    stepSeconds(0.2f);  // the midpoint: only the colour
    EXPECT_COLOR_NEAR(centre(), kWhite, 4);
    stepSeconds(0.2f);  // three quarters: the new scene half uncovered
    EXPECT_COLOR_NEAR(centre(), Rgba(127, 255, 127, 191), 4);
    EXPECT_TRUE(_a->isRunning()) << "the old scene runs until the end";

    stepSeconds(0.2f);
    stepFrames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), _b.get());
    EXPECT_COLOR_NEAR(centre(), kGreen, 0);
    EXPECT_EQ(_log, (std::vector<std::string>{"A exit start", "B enter", "A exit", "B enter done", "A cleanup"}));
    EXPECT_FALSE(_a->isRunning());
    EXPECT_TRUE(_b->isRunning());
    EXPECT_TRUE(_a->isVisible());
    EXPECT_EQ(_a->getReferenceCount(), 1u) << "the transition let go of the old scene";
}

TEST_F(TransitionFadeTest, SwallowsTouchesWhileItPlays) {
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -10);
    testing_support::TouchInjector touch;
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, _b.get()));
    stepFrames(2);
    touch.tap(engine::Vec2(16, 16));
    EXPECT_EQ(touches, 0);
    stepSeconds(1.0f);
    touch.tap(engine::Vec2(16, 16));
    EXPECT_EQ(touches, 1);
}

TEST_F(TransitionFadeTest, AReplacementDuringTheFadeTakesBothScenesDown) {
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, _b.get()));
    stepSeconds(0.3f);
    RefPtr<RecordingScene> c = RecordingScene::create("C", Color4B(255, 0, 0, 255), &_log);
    Director::getInstance()->replaceScene(c.get());
    stepSeconds(1.0f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), c.get());
    EXPECT_FALSE(_a->isRunning());
    EXPECT_FALSE(_b->isRunning());
    ASSERT_GE(_log.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(_log.begin(), _log.begin() + 7),
              (std::vector<std::string>{"A exit start", "B enter", "A exit", "B exit start", "B exit", "A cleanup",
                                        "B cleanup"}));
    EXPECT_EQ(TransitionFade::create(0.8f, c.get()), nullptr) << "the running scene cannot be the next one";
    EXPECT_EQ(TransitionFade::create(0.8f, nullptr), nullptr);
}

// The Director enters a new running scene whenever it is not running yet, also one that
// replaces a transition still playing.
TEST_F(TransitionFadeTest, TheSceneThatReplacesAFadeOrAnotherFadeRuns) {
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, _b.get()));
    stepSeconds(0.3f);
    RefPtr<RecordingScene> c = RecordingScene::create("C", Color4B(255, 0, 0, 255), &_log);
    Director::getInstance()->replaceScene(c.get());
    stepFrames(1);
    EXPECT_TRUE(c->isRunning());
    EXPECT_COLOR_NEAR(centre(), kRed, 0);
    // A fade started while another plays runs to its end.
    RefPtr<RecordingScene> d = RecordingScene::create("D", Color4B(0, 255, 0, 255), &_log);
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, _a.get()));
    stepSeconds(0.3f);
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, d.get()));
    stepSeconds(1.0f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), d.get());
    EXPECT_TRUE(d->isRunning());
    EXPECT_FALSE(_a->isRunning());
    EXPECT_FALSE(c->isRunning());
    EXPECT_COLOR_NEAR(centre(), kGreen, 0);
}

// A second fade asked for around the frame in which the first one hands its scene over, either
// before that frame or from a timer during it (after the fade's own step): the scene asked for
// last runs, and the others leave once each, start nothing after leaving and are let go.
TEST_F(TransitionFadeTest, ASecondFadeAskedForAroundTheHandOverWinsAndTheOthersAreLetGo) {
    Director* director = Director::getInstance();
    const int handOverFrame = static_cast<int>(0.8f * 60);
    for (bool fromTimer : {false, true}) {
        for (int frame = handOverFrame - 3; frame <= handOverFrame + 3; ++frame) {
            SCOPED_TRACE((fromTimer ? "from a timer in frame " : "before frame ") + std::to_string(frame + 1));
            director->reset();
            _log.clear();
            RefPtr<RecordingScene> a = RecordingScene::create("A", Color4B(0, 0, 255, 255), &_log);
            RefPtr<RecordingScene> b = RecordingScene::create("B", Color4B(0, 255, 0, 255), &_log);
            RefPtr<RecordingScene> c = RecordingScene::create("C", Color4B(255, 0, 0, 255), &_log);
            for (RecordingScene* scene : {a.get(), b.get(), c.get()}) scene->_animatesOnShow = true;
            director->runWithScene(a.get());
            stepFrames(1);
            director->replaceScene(TransitionFade::create(0.8f, b.get()));
            stepFrames(1);  // the fade enters; its clock starts with the next frame
            auto askForC = [&c] { Director::getInstance()->replaceScene(TransitionFade::create(0.8f, c.get())); };
            if (fromTimer) {
                director->getScheduler()->schedule([&](float) { askForC(); }, this, 0, 0,
                                                   (frame + 0.5f) / 60.0f, false, "second fade");
                stepFrames(frame + 1);
            } else {
                stepFrames(frame);
                askForC();
            }
            stepSeconds(2.0f);

            EXPECT_EQ(director->getRunningScene(), c.get());
            EXPECT_EQ(std::count(_log.begin(), _log.end(), "C enter done"), 1);
            for (RecordingScene* left : {a.get(), b.get()}) {
                const std::string name = left == a.get() ? "A" : "B";
                EXPECT_FALSE(left->isRunning()) << name;
                EXPECT_EQ(std::count(_log.begin(), _log.end(), name + " exit"), 1) << name;
                EXPECT_EQ(std::count(_log.begin(), _log.end(), name + " cleanup"), 1) << name;
                auto exit = std::find(_log.begin(), _log.end(), name + " exit");
                EXPECT_EQ(std::find(exit, _log.end(), name + " enter done"), _log.end()) << name << " started after it left";
                EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(left), 0u) << name;
                EXPECT_EQ(left->getReferenceCount(), 1u) << name << " is still held";
            }
        }
    }
}

// A scene pushed over another (directly or through a fade) and popped again hands the one below
// back whole: it exits while covered, but never gets cleanup, so its timers still run.
TEST_F(TransitionFadeTest, APushedSceneAndAPushedFadeGiveTheSceneBelowBackWithItsTimers) {
    Director* director = Director::getInstance();
    int ticks = 0;
    _a->schedule([&](float) { ++ticks; }, "tick");

    director->pushScene(_b.get());
    director->popScene();  // within one frame: A never leaves
    stepFrames(1);
    EXPECT_EQ(_log, (std::vector<std::string>{}));
    EXPECT_EQ(director->getRunningScene(), _a.get());
    director->replaceScene(_a.get());  // to the scene already running: nothing happens
    stepFrames(1);
    EXPECT_EQ(_log, (std::vector<std::string>{}));

    director->pushScene(TransitionFade::create(0.2f, _b.get()));
    stepSeconds(0.5f);
    EXPECT_EQ(director->getRunningScene(), _b.get());
    EXPECT_EQ(std::count(_log.begin(), _log.end(), "A exit"), 1);
    EXPECT_EQ(std::count(_log.begin(), _log.end(), "A cleanup"), 0);
    _log.clear();
    director->popScene();
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), _a.get());
    EXPECT_EQ(_log, (std::vector<std::string>{"B exit start", "B exit", "B cleanup", "A enter", "A enter done"}));
    ticks = 0;
    stepFrames(3);
    EXPECT_EQ(ticks, 3) << "the timer of the scene below survived";
}

}  // namespace
