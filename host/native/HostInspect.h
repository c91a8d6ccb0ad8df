#pragma once
// What the Java host's scripts and random player ask of the running game, one function per JNI
// entry point in HostJni.cpp. Frame thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace host {

// A node below the running scene, named by a slash-separated path such as "menu/panel/button":
// each name is searched breadth-first below the node its predecessor matched, and a QXLayerJson
// also answers to its file name without folder and extension ("menu" for ui/menu.json). Several
// matches: the first one on screen wins, else the first one. No match: null, and *foundNames
// says how many names of the path did match, so a script's error can point at the first miss.
engine::Node* findNode(const std::string& path, int* foundNames = nullptr);
// Running, and neither it nor any ancestor hidden.
bool isShown(const engine::Node* node);
// The box around the node's content corners, in screen pixels with the origin at the top left.
engine::Rect screenRectOf(const engine::Node* node);

// The number of the screen or game on show (its PBase's getGameNumber()); -1 between them, e.g.
// on the splash or during a fade.
int currentSceneNumber();
// True from a Loading::gotoScene call until its scene is on show.
bool isSwitching();

// The stored string for the key; "" and *exists false when nothing is stored under it.
std::string storedValue(const std::string& key, bool* exists);

// Stores the string under the key and writes the store to disk at once, so that a script can
// preset saved values such as the heart count.
void storeValue(const std::string& key, const std::string& value);

// Makes these games today's patients, none of them treated yet (MissionManager's list); the map
// shows them when it is next entered or the next day starts.
void setPatients(const std::vector<int>& games);

// recordSounds starts noting every sound key Common::sound plays; takeSoundPlayed says whether
// the key was played since it was last taken, and forgets it.
void recordSounds();
bool takeSoundPlayed(const std::string& key);

// Where a finger can land: the screen boxes, clipped to the frame, of the touch targets on
// show, topmost first, leaving out nodes named passOver (when given).
std::vector<engine::Rect> touchTargetRects(const std::string& passOver = {});
// How many fingers a node's listener has taken so far (EventDispatcher's count); the random
// player watches it to tell a game that answers from one that has stopped.
uint64_t touchClaims();

// Engine objects alive now (engine::Ref::getLiveCount()), for the memory lines of a run's report.
std::size_t liveObjects();

// The frame's pixels hashed (64-bit FNV-1a) as 16 hex digits, so two runs can be compared frame
// by frame; "" without a GL context.
std::string frameHash();

// Switches to the screen or game with this number; false when there is none.
bool gotoScene(int gameNumber);

// A scene that turns every touch down, for the random player's tests of a game that stopped
// answering (made in HostInspect.cpp).
constexpr int kRefusingSceneNumber = 90;

// Waits until the background layout and picture loaders are idle, so that two runs of a script
// see every load finish at the same frame.
void settleBackgroundWork();

}  // namespace host
