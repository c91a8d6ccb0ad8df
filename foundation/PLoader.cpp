/*
 * Keeps a map from game number to scene record that constructors fill, destructors clean up and
 * lookups read.
 */
#include "foundation/PLoader.h"

std::map<int, PLoader*>* PLoader::s_loaderMap = nullptr;

PLoader::PLoader(int gameNumber, CreateSceneSelector createSceneNode, AsyncLoadSceneSelector asyncLoadSceneResource)
    : _gameNumber(gameNumber), _createSceneNode(createSceneNode), _asyncLoadSceneResource(asyncLoadSceneResource) {
    if (!s_loaderMap) s_loaderMap = new std::map<int, PLoader*>();
    s_loaderMap->emplace(gameNumber, this);
}

PLoader::~PLoader() {
    if (!s_loaderMap) return;
    auto it = s_loaderMap->find(_gameNumber);
    // A duplicate that lost the emplace finds the first record under its number and must leave
    // that entry alone.
    if (it != s_loaderMap->end() && it->second == this) s_loaderMap->erase(it);
}

PLoader* PLoader::getLoader(int gameNumber) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(gameNumber);
    return it == s_loaderMap->end() ? nullptr : it->second;
}
