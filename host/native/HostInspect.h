#pragma once
// Helpers behind the JNI entry points in HostJni.cpp, used by the host's scripts and its random
// player to look into the running game and steer it. Call them on the frame thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace host {

// Finds a node below the running scene by a slash-separated list of names, e.g.
// "p051_scene/layer_ani_001/gameWant": each name is looked for breadth-first under the node the
// previous name found. A QXLayerJson also goes by its file's stem ("p051_scene" for
// game/json/p051_scene.json). Prefers the first match that isShown, else the first match; null
// if none, with *foundNames set to how many leading names were found.
engine::Node* findNode(const std::string& path, int* foundNames = nullptr);
// True when the node is running and it and all its ancestors are visible.
bool isShown(const engine::Node* node);
// Bounding box of the node's four content corners in screen pixels (origin top-left).
engine::Rect screenRectOf(const engine::Node* node);

// getGameNumber() of the PBase child of the running scene, or -1 if it has none (splash, fade).
int currentSceneNumber();
// Loading::isLoading(): a scene switch was asked for and its scene is not shown yet.
bool isSwitching();

// UserDefault's string for the key; "" with *exists false when the key is absent.
std::string storedValue(const std::string& key, bool* exists);

// Writes the string under the key in UserDefault and flushes it (scripts use it to preset
// values such as the heart count).
void storeValue(const std::string& key, const std::string& value);

// Replaces MissionManager's game list with these game numbers, all in the waiting state; read
// when the map is next entered or a new day starts.
void setPatients(const std::vector<int>& games);

// recordSounds installs an observer on Common::sound that collects every key it plays;
// takeSoundPlayed removes the key from that set and says whether it was there.
void recordSounds();
bool takeSoundPlayed(const std::string& key);

// Screen rectangles, clipped to the frame, of the EventDispatcher's touch targets that are shown
// and on screen, topmost first; nodes named passOver (when not empty) are skipped.
std::vector<engine::Rect> touchTargetRects(const std::string& passOver = {});
// Fingers a touch node has taken so far (see EventDispatcher::getSceneGraphTouchClaims).
uint64_t touchClaims();

// engine::Ref::getLiveCount().
std::size_t liveObjects();

// A 64-bit FNV-1a hash of the frame's pixels as 16 hex digits; "" without a GL context.
std::string frameHash();

// Loading::gotoScene for the number; false when no PLoader is registered under it.
bool gotoScene(int gameNumber);

// Number of a scene, registered in HostInspect.cpp, whose only touch listener rejects every
// touch; the random player's tests use it.
constexpr int kRefusingSceneNumber = 90;

// Waits for QXLayerJsonPreload's workers and TextureCache's loaders to go idle, so that replays
// see the same loads finished at the same frame.
void settleBackgroundWork();

}  // namespace host
