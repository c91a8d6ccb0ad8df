#pragma once
// Read and control access to the running game for the host's session scripts and random player:
// node look-up by layout path, the current scene, the key-value store, sounds played, touch
// targets, live objects and a frame hash. Called from the JNI entry points in HostJni.cpp.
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

// Looks a node up by a path of names from the running scene, e.g.
// "p051_scene/layer_ani_001/gameWant". Each name is searched below the node matched by the previous
// one, breadth-first in child order. A layout node also matches its file's stem ("p051_scene" for
// game/json/p051_scene.json). If several nodes match the whole path, the first shown one is
// returned, otherwise the first one. Returns null when nothing matches; *foundNames is then the
// number of leading names that matched.
engine::Node* findNode(const std::string& path, int* foundNames = nullptr);
// Running, and visible with every ancestor up to the scene.
bool isShown(const engine::Node* node);
// The node's content rectangle on the screen, in screen pixels (origin top-left), bounding its
// four transformed corners.
engine::Rect screenRectOf(const engine::Node* node);

// The game number of the running scene's screen (1-12, 16 or 17), or -1 when the running scene
// has no numbered screen (the splash, a transition).
int currentSceneNumber();
// True from a scene switch request until the next scene is shown.
bool isSwitching();

// The stored value of a key as text; *exists false (and "") when the store has no such key.
std::string storedValue(const std::string& key, bool* exists);

// Stores the text under the key and flushes the store; lets a script start from a saved state
// such as enough hearts for a gift.
void storeValue(const std::string& key, const std::string& value);

// Sets today's waiting patients to the given games (1-12, at most one per animal) instead of a
// random choice. Takes effect when the map is entered or the next day starts.
void setPatients(const std::vector<int>& games);

// recordSounds starts remembering the keys the keyed sound player plays. takeSoundPlayed is true
// when the key was played since the last call for it (or since recording started).
void recordSounds();
bool takeSoundPlayed(const std::string& key);

// Screen rectangles (pixels, clipped to the frame) of the shown, on-screen nodes whose touch
// listeners a touch would reach now, topmost first, skipping nodes named passOver (if not empty).
std::vector<engine::Rect> touchTargetRects(const std::string& passOver = {});
// Fingers a touch node has taken so far (see EventDispatcher::getSceneGraphTouchClaims).
uint64_t touchClaims();

// Engine objects alive in the process.
std::size_t liveObjects();

// A 64-bit FNV-1a hash of the frame's pixels as 16 hex digits; "" without a GL context.
std::string frameHash();

// Switches to the game number's scene through its loading screen. False when the number has no
// registered scene.
bool gotoScene(int gameNumber);

// Registers, under this number, a scene whose only touch node refuses every touch: a fixture for
// testing the random player's soft-lock detection.
constexpr int kRefusingSceneNumber = 90;

// Blocks until the background loaders (texture decodes, layout preloads) are idle, so a replayed
// run sees the same finished work at each frame.
void settleBackgroundWork();

}  // namespace host
