/*
 * Builds a placeholder screen for one game number: two lines of text over a coloured layer, and a
 * tap that ends the game. create stores the switch's data and then runs init, which installs the
 * tap handler; that handler records the finish first and then asks for the main scene. The preload
 * path is separate and needs only the number, not an instance.
 */
#include "screens/StandInScene.h"

#include <new>
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "foundation/Common.h"
#include "foundation/GameNumber.h"
#include "foundation/Loading.h"
#include "screens/PBase.h"
#include "toolkit/QXLayerJsonPreload.h"

using engine::Vec2;

namespace {

const engine::Color4B kBackground(150, 90, 120, 255);

}  // namespace

StandInScene* StandInScene::create(int gameNumber, void* data) {
    auto* scene = new (std::nothrow) StandInScene();
    if (!scene) return nullptr;
    scene->_sceneData = data;
    // autorelease comes before init, so that the null return after a failed init leaks nothing:
    // the pool frees the half-made scene.
    scene->autorelease();
    return scene->init(gameNumber) ? scene : nullptr;
}

const char* StandInScene::layoutFileOf(int gameNumber) {
    static constexpr const char* kGameLayouts[] = {
        "game/json/p001_rabbit_game01.json", "game/json/p001_rabbit_game02.json", "game/json/p002_poodle_game01.json",
        "game/json/p002_poodle_game02.json", "game/json/p003_parrot_game01.json", "game/json/p003_parrot_game02.json",
        "game/json/p004_dog_game01.json",    "game/json/p004_dog_game02.json",    "game/json/p005_cat_game01.json",
        "game/json/p005_cat_game02.json",    "game/json/p006_panda_game01.json",  "game/json/p006_panda_game02.json",
    };
    // The table holds twelve paths in game order, so this guard must admit only 1..12. Game 5, for
    // example, reads index 4, the first parrot layout.
    if (isTreatmentGame(gameNumber)) return kGameLayouts[gameNumber - 1];
    return "";
}

void StandInScene::preloadLayoutOf(int gameNumber) {
    QXLayerJsonPreload::getInstance()->asyncPreload(layoutFileOf(gameNumber), nullptr, {});
}

bool StandInScene::init(int gameNumber) {
    if (!QXLayer::init()) return false;
    _gameNumber = gameNumber;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(kBackground, window.width, window.height), -1);
    addTitle("stand-in: " + Common::getGameName(gameNumber), Vec2(window.width / 2, window.height - 80), 48);
    addTitle("tap to finish", Vec2(window.width / 2, window.height / 2), 36);
    // What session scripts tap to finish the game ("tap standIn").
    setName("standIn");
    // Finished as a treatment is: the map pays its hearts and sends the patient home.
    setOnClick([finished = false](engine::Node*, QXTouchEvent*) mutable {
        // The flag lives in the stored callback; a further tap returns here, before a second
        // finish is recorded or a second switch is asked for.
        if (finished) return;
        finished = true;
        PBase::recordFinish();
        Loading::gotoScene(GameNumberMainScene, nullptr, true);
    });
    return true;
}

void StandInScene::addTitle(const std::string& text, const Vec2& position, float size) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", size);
    if (!label) return;
    label->setPosition(position);
    addChild(label);
}

