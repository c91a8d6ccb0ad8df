#pragma once
// Stand-ins for the treatment games that are not built yet, so that the start-up, the clinic map
// and the scene switch run end to end. Each is a plain screen that names its game
// (Common::getGameName) and is registered under that game's number, preloading the layout the
// real game will load; it finishes when tapped: the finish recorded as a game's report card does,
// then back to the clinic map.
// Every real scene takes over its number's registration and its stand-in's record is deleted;
// none may remain once the games are built.
//
// Main thread only.
#include "toolkit/QXLayer.h"

class StandInScene : public QXLayer {
public:
    // The scene factory of a registration: the stand-in for the number, keeping the data pointer
    // where the scene base keeps it; null when it cannot be made.
    template <int GameNumber>
    static engine::Node* createSceneNode(void* data) {
        return create(GameNumber, data);
    }
    // The resource loader of a registration: the preload of the real scene's layout.
    template <int GameNumber>
    static void asyncLoadSceneResource() {
        preloadLayoutOf(GameNumber);
    }

    static StandInScene* create(int gameNumber, void* data);
    // The layout file the real scene of the number loads ("" for a number without one).
    static const char* layoutFileOf(int gameNumber);
    static void preloadLayoutOf(int gameNumber);

    bool init(int gameNumber);
    int getGameNumber() const { return _gameNumber; }
    // The switch's data pointer, where the scene base keeps it.
    void* _sceneData = nullptr;

private:
    void addTitle(const std::string& text, const engine::Vec2& position, float size);

    int _gameNumber = 0;
};
