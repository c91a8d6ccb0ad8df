#pragma once
// The scene registry. Every scene the switch can reach registers itself under its game number
// with a file-scope record, built by the static initialisers of the scene's source file when the
// library loads:
//
//     static PLoader s_sceneLoader(GameNumberMainScene, &P051::createSceneNode, &P051::asyncLoadSceneResource);
//
// The switch (Loading::gotoScene) then builds the next scene from nothing but its number: it asks
// the record to preload the scene's layout in the background and, later, to build the scene.
//
// A factory takes the switch's opaque data pointer, keeps it where the scene base keeps it
// (_sceneData), hands the scene to the autorelease pool, runs its initialiser and returns the
// scene, or null when the initialiser failed (the switch then keeps the current scene).
//
// Records live for the whole run; the first record of a number wins. Registration runs before
// start-up, the rest on the main thread.
#include <map>

namespace engine {
class Node;
}  // namespace engine

class PLoader {
public:
    using CreateSceneSelector = engine::Node* (*)(void* data);
    using AsyncLoadSceneSelector = void (*)();

    // Stores the fields and registers the record unless the number already has one. The loader
    // may be null (nothing to preload).
    PLoader(int gameNumber, CreateSceneSelector createSceneNode, AsyncLoadSceneSelector asyncLoadSceneResource);
    // A registered record takes itself out of the registry.
    ~PLoader();
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // The record of the number, or null.
    static PLoader* getLoader(int gameNumber);

    int getGameNumber() const { return _gameNumber; }
    CreateSceneSelector getCreateSceneSelector() const { return _createSceneNode; }
    AsyncLoadSceneSelector getAsyncLoadSceneSelector() const { return _asyncLoadSceneResource; }

    // Made by the first registration rather than as a static object: the scene files' static
    // initialisers run in an order nothing fixes, and a null pointer needs no initialiser.
    static std::map<int, PLoader*>* s_loaderMap;

private:
    int _gameNumber;
    CreateSceneSelector _createSceneNode;
    AsyncLoadSceneSelector _asyncLoadSceneResource;
};
