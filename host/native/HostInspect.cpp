/*
 * Answers questions about the running game from the live scene tree, the event dispatcher, the
 * value store and the GL frame, and carries out a few requests such as storing a value or
 * switching scene. A node found by path can be passed on to isShown and screenRectOf, and
 * touchTargetRects applies the same two to the dispatcher's targets. Sound queries share one set
 * of keys that fills only after recordSounds has been called. A small scene that refuses touches
 * is defined here too and is reached by number like the others.
 */
#include "host/native/HostInspect.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <string_view>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/Loading.h"
#include "foundation/PLoader.h"
#include "host/native/HostLoop.h"
#include "screens/MissionManager.h"
#include "screens/PBase.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"

namespace host {

namespace {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// "ui/menu.json" loses its folder to become "menu.json" and is then cut at the first dot, giving
// "menu"; a name without a dot is kept whole. The result is a view into the argument and must not
// outlive it.
std::string_view stemOf(std::string_view file) {
    const size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return file.substr(0, file.find('.'));
}

// A layout without a file name answers only to its node name.
bool answersTo(const Node* node, std::string_view name) {
    if (node->getName() == name) return true;
    const auto* layout = dynamic_cast<const QXLayerJson*>(node);
    return layout && !layout->getJsonFileName().empty() && stemOf(layout->getJsonFileName()) == name;
}

// State of one findNode walk: the first full match, the first shown one (the walk stops there)
// and the most leading names found.
struct PathSearch {
    Node* first = nullptr;
    Node* firstShown = nullptr;
    int deepest = 0;
};

// Each call matches one name of the path and recurses for the rest: "menu/panel/button" looks for
// "menu" with "panel/button" as tail, then for "panel" below each match. A match whose tail leads
// nowhere does not end the search; the queue goes on to the next candidate.
void searchBelow(Node* root, std::string_view rest, int depth, PathSearch& search) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    const std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    std::deque<Node*> queue(root->getChildren().begin(), root->getChildren().end());
    while (!queue.empty() && !search.firstShown) {
        Node* node = queue.front();
        queue.pop_front();
        if (answersTo(node, name)) {
            // Recorded even if the rest of the path fails, so that the caller learns how far the
            // path got.
            search.deepest = std::max(search.deepest, depth + 1);
            if (!tail.empty()) {
                searchBelow(node, tail, depth + 1, search);
            } else {
                if (!search.first) search.first = node;
                if (isShown(node)) search.firstShown = node;
            }
        }
        // Children join the queue even when their parent matched, so a node of the same name
        // deeper down is a candidate too. Appending at the back keeps the order breadth-first.
        queue.insert(queue.end(), node->getChildren().begin(), node->getChildren().end());
    }
}

// One set shared by the play observer and takeSoundPlayed, created on first use.
std::set<std::string>& soundsPlayed() {
    static std::set<std::string> s_played;
    return s_played;
}

}  // namespace

Node* findNode(const std::string& path, int* foundNames) {
    if (foundNames) *foundNames = 0;
    Node* scene = Director::getInstance()->getRunningScene();
    // An empty path names the running scene itself, with *foundNames left at 0.
    if (!scene || path.empty()) return scene;
    PathSearch search;
    searchBelow(scene, path, 0, search);
    if (foundNames) *foundNames = search.deepest;
    return search.firstShown ? search.firstShown : search.first;
}

bool isShown(const Node* node) {
    // Null counts as not shown, so the result of a failed findNode can be passed straight in.
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The node must not be null. All four corners are converted because a rotated or flipped node can
// have its extremes at any of them: a 100 by 100 square turned by 45 degrees needs a box about 141
// wide. The box is not clipped to the screen.
Rect screenRectOf(const Node* node) {
    Director* director = Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const engine::Size size = node->getContentSize();
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)}) {
        const Vec2 screen = view->viewToScreen(director->convertToUI(node->convertToWorldSpace(corner)));
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        top = std::min(top, screen.y);
        bottom = std::max(bottom, screen.y);
    }
    return Rect(left, top, right - left, bottom - top);
}

// Looks only at the direct children of the running scene and takes the first PBase among them.
int currentSceneNumber() {
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return -1;
    for (Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<PBase*>(child)) return screen->getGameNumber();
    }
    return -1;
}

bool isSwitching() { return Loading::isLoading(); }

// exists is written on every call and must not be null, unlike foundNames in findNode.
std::string storedValue(const std::string& key, bool* exists) {
    // The store answers the default for an absent key: two different defaults tell it apart
    // from any stored text.
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const std::string a = store->getStringForKey(key.c_str(), std::string("\x01", 1));
    const std::string b = store->getStringForKey(key.c_str(), std::string("\x02", 1));
    *exists = a == b;
    return *exists ? a : std::string();
}

void storeValue(const std::string& key, const std::string& value) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(key.c_str(), value);
    store->flush();
}

void setPatients(const std::vector<int>& games) {
    MissionManager::setGameInfos(games);
    // One state for each game, so both lists have the same length.
    MissionManager::setGameStates(std::vector<int>(games.size(), MissionManager::kWaiting));
}

// The observer is installed once; further calls do nothing and leave the keys noted so far in
// place.
void recordSounds() {
    static bool s_recording = false;
    if (s_recording) return;
    s_recording = true;
    Common::sound.setPlayObserver([](const std::string& key) { soundsPlayed().insert(key); });
}

// The set holds a key once however often it was played, so three plays before a call yield true
// once and then false.
bool takeSoundPlayed(const std::string& key) { return soundsPlayed().erase(key) > 0; }

std::vector<Rect> touchTargetRects(const std::string& passOver) {
    Director* director = Director::getInstance();
    const engine::Size frame = director->getOpenGLView()->getFrameSize();
    const Rect screen(0, 0, frame.width, frame.height);
    std::vector<Rect> rects;
    for (Node* node : director->getEventDispatcher()->getTouchTargets()) {
        if (!isShown(node) || (!passOver.empty() && node->getName() == passOver)) continue;
        const Rect r = screenRectOf(node);
        const float left = std::max(r.getMinX(), 0.0f), right = std::min(r.getMaxX(), screen.size.width);
        const float top = std::max(r.getMinY(), 0.0f), bottom = std::min(r.getMaxY(), screen.size.height);
        // Also drops boxes wholly off screen: one reaching from x = -50 to -10 is clipped to left
        // 0 and right -10, a width of -10. A box from -20 to 50 stays, as 0 to 50.
        if (right - left < 1 || bottom - top < 1) continue;
        rects.emplace_back(left, top, right - left, bottom - top);
    }
    return rects;
}

uint64_t touchClaims() { return Director::getInstance()->getEventDispatcher()->getSceneGraphTouchClaims(); }

std::size_t liveObjects() { return engine::Ref::getLiveCount(); }

std::string frameHash() {
    engine::EglContext* gl = glContext();
    if (!gl) return {};
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : gl->readPixels()) {
        // FNV-1a mixes the byte in before multiplying; swapping the two steps would give a
        // different hash. The unsigned product wraps at 64 bits, as the hash expects.
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator; the zero padding below keeps the length fixed for small
    // hashes.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool gotoScene(int gameNumber) {
    // An unknown number is turned down before Loading is asked. True means only that the switch
    // was requested; isSwitching tells when it is over.
    if (!PLoader::getLoader(gameNumber)) return false;
    Loading::gotoScene(gameNumber, nullptr, false);
    return true;
}

namespace {

// A full-screen layer whose touch listener is asked about every touch and takes none.
class RefusingScene : public engine::Layer {
public:
    static engine::Node* createSceneNode(void*) {
        auto* scene = engine::createObject<RefusingScene>();
        return scene;
    }
    bool init() override {
        if (!engine::Layer::init()) return false;
        const engine::Size window = Director::getInstance()->getWinSize();
        setContentSize(window);
        addChild(engine::LayerColor::create(engine::Color4B(60, 60, 90, 255), window.width, window.height));
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Returning false leaves the touch unclaimed, so touchClaims does not rise here, which is
        // how a game that stopped answering looks to the random player.
        listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
};

// Constructed when the library is loaded, and nothing here refers to it by name, since gotoScene
// looks loaders up by number. RefusingScene is not a PBase, so currentSceneNumber does not report
// this number for it.
PLoader s_refusingScene(kRefusingSceneNumber, &RefusingScene::createSceneNode, nullptr);

}  // namespace

// Blocks the calling thread, first on the layout workers and then on the texture loaders.
void settleBackgroundWork() {
    QXLayerJsonPreload::getInstance()->waitForWorkers();
    engine::TextureCache::getInstance()->waitForLoaders();
}

}  // namespace host
