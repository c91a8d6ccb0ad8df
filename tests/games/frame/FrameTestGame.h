#pragma once
// Header-only (each test folder is its own binary). A small treatment game on the frame, with the
// fixture that runs it: the scene-base fixture (pack on the search path, recording audio, scene
// switch and report card recorded) with the frame's test pack in front (the test layout and a
// square, fully opaque brush).
//
// The game: step 0 zooms; step 1 sprays the spot "target_spot" for 0.5 s with the bottle on the
// tray; step 2 throws the two items of the tray into the bin; step 3 is the happy end. Steps 7
// (the choice frame), 9 (the clipper over the 400 x 40 fixture "test_hair") and 11 (the water box
// over "test_pool") are reached only by the tests that set them.
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/FileUtils.h"
#include "foundation/GameUtils.h"
#include "foundation/TipArrowSprite.h"
#include "games/care/CoverageSurface.h"
#include "games/care/TreatmentScene.h"
#include "screens/base/SceneBaseTestSupport.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

namespace frame_test {

class FrameTestGame : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{1, "game/json/test_frame_game.json", "ani_patient", 10, "aniIdle"};
    static constexpr int kChoiceStep = 7;
    static constexpr int kShaveStep = 9;
    static constexpr int kWaterStep = 11;
    static constexpr float kSprayNeeded = 0.5f;

    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<FrameTestGame>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }

    // What the tests look at and drive.
    std::map<int, int> stepsRun;
    std::vector<std::string> order;  // creation and entry pieces, in the order they ran
    int bottleGrabs = 0;
    int thrown = 0;
    float sprayed = 0;
    QXLayer* bottle = nullptr;
    QXSprite* itemA = nullptr;
    QXSprite* itemB = nullptr;
    QXSprite* target = nullptr;
    QXLayer* cotton = nullptr;
    QXLayer* box = nullptr;
    CoverageStep hair;
    CoverageStep water;
    bool runSteps = true;  // false: entry starts no step (tests that set _step themselves)

    void setStep(int step) { _step = step; }
    using TreatmentScene::bindSpriteToBone;
    using TreatmentScene::closeTrashLid;
    using TreatmentScene::initSprayParts;
    using TreatmentScene::openChoiceFrame;
    using TreatmentScene::openTrashLid;
    void playButtonArrowTip(float delay) override { showTipArrow(target, engine::Vec2(50, 50), -45, delay); }
    using TreatmentScene::throwToTrash;
    using TreatmentScene::trashIn;

protected:
    void initPlate() override {
        order.push_back("initPlate");
        TreatmentScene::initPlate();
    }

    void initTools() override {
        order.push_back("initTools");
        target = findSprite("target_spot");
        initBottle();
        initItems();
        initTrash();
        initChoice();
        hair.init(this, CoverageStepSettings::clipper("test_hair", kShaveStep, kShaveStep + 1, 1.0f, "layerHair",
                                                      "P00501:002", "P00501:003", ""));
        bindTriad(hair.getTool(), &FrameTestGame::onClipperTouchAble, &FrameTestGame::onClipperWillMoveTo,
                  &FrameTestGame::onClipperTouchEnded);
        water.init(this, CoverageStepSettings::waterBox("test_pool", kWaterStep, kWaterStep + 1, 1.0f));
        bindTriad(water.getTool(), &FrameTestGame::onWaterTouchAble, &FrameTestGame::onWaterWillMoveTo,
                  &FrameTestGame::onWaterTouchEnded);
    }

    void bindNodesToAni() override { order.push_back("bindNodesToAni"); }
    void onEntered() override { order.push_back("onEntered"); }

    void startFirstStep() override {
        order.push_back("startFirstStep");
        startCoverageCheck();
        if (runSteps) nextStep();
    }

    void runStep(int step) override {
        ++stepsRun[step];
        switch (step) {
            case 0:
                zoomToPlay(1, 0);
                break;
            case 1:
                bringToolOnPlate(bottle);
                break;
            case 2:
                for (QXSprite* item : {itemA, itemB}) {
                    item->setVisible(true);
                    item->setEnabled(false, true);
                }
                trashIn();
                plateIn([this] {
                    itemA->setEnabled(true, true);
                    itemB->setEnabled(true, true);
                });
                break;
            case 3:
                playHappyEnd({"Rabbit:rabbit_02", "aniHappy", "aniHappyidle", 0.5f, true});
                break;
            default:
                break;
        }
    }

    void updateStep(float dt) override {
        if (_step != 1) return;
        const bool onTarget = GameUtils::isNodeIntersectOtherNode(_touchNode, target);
        if (onTarget) sprayed += dt;
        updateSpray(dt, onTarget);
    }

    SpraySettings spraySettings() const override {
        return {"P00101:002", "game/Common/spraybottle_smoke02.png", nullptr, PuffEase::Plain};
    }


    void checkFinishState(float) override {
        hair.check();
        water.check();
    }

private:
    void initBottle() {
        bottle = findLayer("layer_spraybottle");
        prepareTool(bottle, kSavePosition | kSaveZOrder | kSaveScale, true);
        bindTriad(bottle, &FrameTestGame::onBottleTouchAble, &FrameTestGame::onBottleWillMoveTo,
                  &FrameTestGame::onBottleTouchEnded);
        engine::Node* item = bottle->getChildByName("layer_item");
        if (QXBase* base = QXBase::convertToQXBase(item)) base->saveCurrentScale();
        engine::Node* back = item->getChildByName("spraybottle_back");
        initSprayParts(back, back->getChildByName("spraybottle_smoke"), back->getChildByName("spraybottle_pos"));
    }

    void initItems() {
        itemA = findSprite("item_a");
        itemB = findSprite("item_b");
        for (QXSprite* item : {itemA, itemB}) {
            prepareTool(item, kSavePosition | kSaveZOrder | kSaveScale, true);
            bindTriad(item, &FrameTestGame::onItemTouchAble, &FrameTestGame::onItemWillMoveTo,
                      &FrameTestGame::onItemTouchEnded);
        }
    }

    void initChoice() {
        cotton = findLayer("layer_cotton");
        box = findLayer("layer_box");
        initChoiceFrame(
            "select%02d",
            [this](engine::Node* n, QXTouchEvent* e) { return choiceItemTouchAble(n, e, _step == kChoiceStep); },
            [this](engine::Node* n, QXTouchEvent* e) { return choiceItemWillMoveTo(n, e); },
            [this](engine::Node* n, QXTouchEvent* e) { choiceItemTouchEnded(n, e); }, cotton, "box%02d", box);
        bindTriad(box, &FrameTestGame::onCottonBoxTouchAble, &FrameTestGame::onCottonBoxWillMoveTo,
                  &FrameTestGame::onCottonBoxTouchEnded);
    }

    // ---- the spray bottle
    bool onBottleTouchAble(engine::Node*, QXTouchEvent* event) {
        if (_step != 1) return false;
        ++bottleGrabs;
        grabTool(bottle, event, kHeldZOrder, 1.2f, bottle->getChildByName("layer_item"));
        _sprayTime = 0;
        scheduleUpdate();
        return true;
    }
    bool onBottleWillMoveTo(engine::Node*, QXTouchEvent* event) { return followFinger(bottle, event); }
    void onBottleTouchEnded(engine::Node*, QXTouchEvent*) {
        endEyeFollow();
        unscheduleUpdate();
        stopSpray();
        if (sprayed >= kSprayNeeded) {
            finishTool(bottle, 2);
            return;
        }
        engine::Node* item = bottle->getChildByName("layer_item");
        returnTool(bottle, kSavePosition | kSaveZOrder | kSaveScale, nullptr, [item] {
            item->stopAllActions();
            QXBase::convertToQXBase(item)->restoreSavedScale(0);
        });
    }

    // ---- the two items for the bin
    bool onItemTouchAble(engine::Node* node, QXTouchEvent* event) {
        if (_step != 2) return false;
        openTrashLid();
        grabTool(node, event, kHeldZOrder, 1.05f);
        return true;
    }
    bool onItemWillMoveTo(engine::Node* node, QXTouchEvent* event) { return followFinger(node, event); }
    void onItemTouchEnded(engine::Node* node, QXTouchEvent*) {
        endEyeFollow();
        if (!GameUtils::isNodeIntersectOtherNode(node, _trash)) {
            returnTool(node, kSavePosition | kSaveZOrder | kSaveScale);
            return;
        }
        static_cast<QXSprite*>(node)->setEnabled(false, true);
        throwToTrash(node, [this] {
            if (++thrown < 2) {
                _trashBusy = false;
                return;
            }
            plateOut(nullptr);
            trashOut([this] {
                _step = 3;
                nextStep();
            });
        });
    }

    // ---- the box that opens the choice frame: taken only to open it, never dragged
    bool onCottonBoxTouchAble(engine::Node*, QXTouchEvent*) {
        if (_step != kChoiceStep) return false;
        openChoiceFrame();
        return false;
    }
    bool onCottonBoxWillMoveTo(engine::Node*, QXTouchEvent*) { return false; }
    void onCottonBoxTouchEnded(engine::Node*, QXTouchEvent*) {}

    // ---- the clipper
    bool onClipperTouchAble(engine::Node*, QXTouchEvent* e) { return hair.touchAble(e); }
    bool onClipperWillMoveTo(engine::Node*, QXTouchEvent* e) { return hair.willMoveTo(e); }
    void onClipperTouchEnded(engine::Node*, QXTouchEvent* e) { hair.touchEnded(e); }

    // ---- the water box
    bool onWaterTouchAble(engine::Node*, QXTouchEvent* e) { return water.touchAble(e); }
    bool onWaterWillMoveTo(engine::Node*, QXTouchEvent* e) { return water.willMoveTo(e); }
    void onWaterTouchEnded(engine::Node*, QXTouchEvent* e) { water.touchEnded(e); }
};

class FrameTest : public scene_base_test::SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), CLINIC_FRAME_TEST_PACK_DIR);
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
    }

    // The game in a running scene, entered (its entry transition finished).
    // runSteps false: the entry starts no step, so a test can set the step it needs.
    FrameTestGame* enterGame(bool runSteps = true) {
        if (!engineScene) engineScene = runEmptyScene();
        auto* game = static_cast<FrameTestGame*>(FrameTestGame::createSceneNode(nullptr));
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->runSteps = runSteps;
        engineScene->addChild(game);
        return game;
    }

};

}  // namespace frame_test
