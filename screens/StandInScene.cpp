#include "screens/StandInScene.h"

#include <new>
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "foundation/Common.h"
#include "foundation/GameNumber.h"
#include "foundation/Loading.h"
#include "foundation/PLoader.h"
#include "toolkit/QXLayerJsonPreload.h"

using engine::Vec2;

namespace {

// Grid of the clinic map's game tiles: four columns, three rows.
constexpr int kTileColumns = 4;
constexpr float kTileWidth = 260, kTileHeight = 120, kTileGap = 30;

engine::Color4B backgroundOf(int gameNumber) {
    if (gameNumber == GameNumberMainScene) return engine::Color4B(90, 140, 90, 255);
    return engine::Color4B(150, 90, 120, 255);
}

}  // namespace

StandInScene* StandInScene::create(int gameNumber, void* data) {
    auto* scene = new (std::nothrow) StandInScene();
    if (!scene) return nullptr;
    scene->_sceneData = data;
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
    if (isTreatmentGame(gameNumber)) return kGameLayouts[gameNumber - 1];
    if (gameNumber == GameNumberMainScene) return "game/json/p051_scene.json";
    return "";
}

void StandInScene::preloadLayoutOf(int gameNumber) {
    QXLayerJsonPreload::getInstance()->asyncPreload(layoutFileOf(gameNumber), nullptr, {});
}

bool StandInScene::init(int gameNumber) {
    if (!QXLayer::init()) return false;
    _gameNumber = gameNumber;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(backgroundOf(gameNumber), window.width, window.height), -1);
    addTitle("stand-in: " + Common::getGameName(gameNumber), Vec2(window.width / 2, window.height - 80), 48);

    if (gameNumber == GameNumberMainScene) {
        addGameTiles();
        return true;
    }
    addTitle("tap to finish", Vec2(window.width / 2, window.height / 2), 36);
    // What session scripts tap to finish the game ("tap standIn").
    setName("standIn");
    setOnClick([](engine::Node*, QXTouchEvent*) { Loading::gotoScene(GameNumberMainScene, nullptr, true); });
    return true;
}

void StandInScene::addTitle(const std::string& text, const Vec2& position, float size) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", size);
    if (!label) return;
    label->setPosition(position);
    addChild(label);
}

void StandInScene::addGameTiles() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float gridWidth = kTileColumns * kTileWidth + (kTileColumns - 1) * kTileGap;
    const float left = (window.width - gridWidth) / 2;
    const float top = window.height - 180;
    for (int game = GameNumberP001_1; game <= GameNumberP006_2; ++game) {
        const int column = (game - 1) % kTileColumns, row = (game - 1) / kTileColumns;
        QXLayer* tile = QXLayer::create();
        tile->setName(Common::getGameName(game));
        tile->setContentSize(engine::Size(kTileWidth, kTileHeight));
        tile->setPosition(Vec2(left + column * (kTileWidth + kTileGap), top - (row + 1) * kTileHeight - row * kTileGap));
        tile->addChild(engine::LayerColor::create(engine::Color4B(240, 230, 200, 255), kTileWidth, kTileHeight));
        engine::Label* label = engine::Label::createWithSystemFont(Common::getGameName(game), "", 36);
        if (label) {
            label->setColor(engine::Color3B(60, 60, 60));
            label->setPosition(Vec2(kTileWidth / 2, kTileHeight / 2));
            tile->addChild(label);
        }
        tile->setOnClick([game](engine::Node*, QXTouchEvent*) { Loading::gotoScene(game, nullptr, false); });
        addChild(tile);
    }
}

// The clinic map until its own scene exists.
static PLoader s_mainSceneLoader(GameNumberMainScene, &StandInScene::createSceneNode<GameNumberMainScene>,
                                 &StandInScene::asyncLoadSceneResource<GameNumberMainScene>);
