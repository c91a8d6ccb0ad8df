#pragma once
// What the host's session scripts and its random player ask of the running game: nodes found by
// their layout path, the scene on show, stored keys, sounds played, the touch nodes a finger could
// hit, live objects, and a hash of the frame. The JNI entry points of qx.host.ClinicNative
// (HostJni.cpp) call these.
//
// Main thread only (the host's frame thread).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace host {

// A node by its path of names from the running scene: "p051_scene/layer_ani_001/gameWant". Each
// name is looked for below the node found for the one before it (the first below the scene),
// nearest first (breadth-first, then in child order); a layout answers to its own file's stem
// ("p051_scene" for game/json/p051_scene.json) as well as to its node name. When the path fits
// several nodes, the first one shown is taken, else the first. Null when no node fits;
// *foundNames then says how many names of the path were found.
engine::Node* findNode(const std::string& path, int* foundNames = nullptr);
// Running, and visible with every ancestor up to the scene.
bool isShown(const engine::Node* node);
// The node's content rectangle on the screen, in screen pixels (origin top-left), bounding its
// four transformed corners.
engine::Rect screenRectOf(const engine::Node* node);

// The game number of the scene on show (the running scene's screen: 1-12, 16, 17); -1 while no
// numbered scene runs (the splash, a transition).
int currentSceneNumber();
// A scene switch is running: from the request until the next scene is shown.
bool isSwitching();

// The stored value of a key as text; *exists false (and "") when the store has no such key.
std::string storedValue(const std::string& key, bool* exists);

// Stores the text under the key and flushes the store, so a script can start from a saved state
// it does not play up to (hearts enough for a gift).
void storeValue(const std::string& key, const std::string& value);

// Makes the given games (numbers 1 to 12, at most one per animal) today's waiting patients instead
// of a random choice. Called before the map is entered, or before the next day starts.
void setPatients(const std::vector<int>& games);

// From the first call on, the keys the keyed sound player plays are remembered. True when the key
// was played since the last call for it (or since recording started).
void recordSounds();
bool takeSoundPlayed(const std::string& key);

// The on-screen rectangles (screen pixels, clipped to the frame) of the nodes whose touch
// listeners would be asked about a touch now, shown and at least partly on screen, topmost first;
// nodes named passOver (when not empty) are left out.
std::vector<engine::Rect> touchTargetRects(const std::string& passOver = {});
// Fingers a touch node has taken so far (see EventDispatcher::getSceneGraphTouchClaims).
uint64_t touchClaims();

// Engine objects alive in the process.
std::size_t liveObjects();

// A 64-bit FNV-1a hash of the frame's pixels as 16 hex digits; "" without a GL context.
std::string frameHash();

// Switches to the scene of the game number through its loading screen, so a script can start a
// treatment without playing up to it. False when the number has no scene.
bool gotoScene(int gameNumber);

// A scene on which no touch node ever takes a finger, registered under this number so the random
// player's soft-lock detection can be tested.
constexpr int kRefusingSceneNumber = 90;

// Waits until the background loaders (texture decodes, layout preloads) are idle, so that in a
// replayed run each frame sees the same finished work.
void settleBackgroundWork();

}  // namespace host
