/*
 * Keeps a single lazily created holder whose node reference survives until it is replaced, cleared
 * or destroyed.
 */
#include "foundation/GameManager.h"

#include "engine/scene/Node.h"

namespace {

GameManager* s_instance = nullptr;

}  // namespace

GameManager* GameManager::getInstance() {
    if (!s_instance) s_instance = new GameManager();
    return s_instance;
}

GameManager::~GameManager() = default;

void GameManager::destroy() {
    delete s_instance;
    // Lets a later getInstance() build a fresh holder, and makes a repeated destroy() harmless.
    s_instance = nullptr;
}

void GameManager::setNode(engine::Node* node, int tag) {
    _node.reset(node);
    _tag = tag;
}

void GameManager::clear() {
    _node.reset();
    _tag = -1;
    _nodeNames.clear();
    _opacities.clear();
}
