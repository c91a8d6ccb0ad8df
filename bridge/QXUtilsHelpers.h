#pragma once
// The small static helpers the whole game uses: text, number and file-name helpers, angles,
// bounding boxes, node-tree searches, random numbers and the millisecond clock. QXUtils offers
// every member under its own name (QXUtils::replaceAll, QXUtils::millisecond, ...).
//
// Threads: the text, file-name and number-formatting helpers touch no shared state and may be
// called from any thread (the layout preloader's workers use some). Everything that reads nodes,
// the random generator, the clock or the Java side runs on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Scene;
}  // namespace engine

class QXUtilsHelpers {
public:
    // ---- Text ----
    // Replaces the first occurrence in place; false when there is none (or from is empty).
    static bool replace(std::string& text, const char* from, const char* to);
    // A copy with the first occurrence replaced.
    static std::string replace(const char* text, const char* from, const char* to);
    // Replaces every occurrence; the search goes on after the text just inserted, so a
    // replacement that contains the searched text is not searched again.
    static void replaceAll(std::string& text, const char* from, const char* to);
    static std::string replaceAll(const char* text, const char* from, const char* to);

    // Appends n in decimal, padded with leading zeros to at least width digits (1: no padding).
    static void stringAddInt(std::string& text, int n, int width = 1);
    static std::string stringAddInt(const char* text, int n, int width = 1);

    // Plain prefix and suffix tests; a null argument is never a match.
    static bool startWith(const std::string& text, const char* prefix);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const std::string& text, const char* suffix);
    static bool endWith(const char* text, const char* suffix);
    // Equality; a null text equals nothing.
    static bool equals(const std::string& text, const char* other);
    static bool equals(const char* text, const char* other);

    // Appends the integers of a comma-separated text ("3,-4,5"). Every piece is read with atoi;
    // the first character of a piece is never taken as a separator (so ",5" is one piece), and a
    // comma at the very end adds nothing after it. An empty or null text appends nothing. Never
    // reads past the end of the text.
    static void parseIntString(const char* text, std::vector<int>& out);
    // Reads "{x,y}" (any opening and closing character): x between the first character and the
    // first comma, y between that comma and the last character. Without a comma x and y keep
    // their values.
    static void parsePositionCString(const char* text, float& x, float& y);
    // The same into a point; (0, 0) when there is no comma.
    static engine::Vec2 parsePositionString(const std::string& text);
    // "r|g|b" as a colour; black unless it is exactly three numbers.
    static engine::Color3B parseColorString(const std::string& text);
    // Pieces between any of the separator characters; runs of separators count as one and no
    // empty piece is returned.
    static std::vector<std::string> split(const std::string& text, const char* separators);

    // ---- Files and names ----
    // The folder part up to and including the last "/"; "" when there is none.
    static std::string getFilePath(const std::string& path);
    // The name after the last "/" (the whole path when there is none).
    static std::string getFileName(const std::string& path);
    // The number that ends the name just before its extension ("a/frame_012.png" gives 12);
    // -1 when the path has no "/" or no ".", or the name ends in no digits.
    static int getFileNameNo(const std::string& path);
    // Cuts out the last occurrence of the suffix up to the last "." ("a/b_click.png" with "_"
    // gives "a/b.png"), provided the path has a "." after it and the occurrence lies after the
    // last "/"; otherwise the path unchanged.
    static std::string removeFileSuffix(const std::string& path, const char* suffix);
    // removeFileSuffix (path, part1), then part1 + part2 inserted before the last "."
    // ("b.png" with "_" and "click" gives "b_click.png"); nothing is inserted without a ".".
    static std::string addFileSuffix(const std::string& path, const char* part1, const char* part2);
    // prefix + number zero-padded to digits + extension (".png" when null).
    static std::string createFileName(const char* prefix, int number, int digits, const char* extension = nullptr);
    // prefix + a + "-" + b, each zero-padded to digits, + ".png".
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int digits);
    // count names prefix + (start + i) zero-padded to digits + ".png".
    static std::vector<std::string> createFileList(const char* prefix, int count, int start, int digits);

    static bool fileExists(const std::string& path);
    // Copies the bytes of one file to another path (replacing it); false when either side fails.
    static bool copyFile(const std::string& from, const std::string& to);
    static bool deleteFile(const std::string& path);
    // The writable folder followed by subPath, creating each missing folder of subPath (mode
    // 0755); ends with "/".
    static std::string getWritableFolderPath(const std::string& subPath);
    static std::string getCachesFolderPath(const std::string& subPath);
    // The names of the files in a folder that end with the extension. Folders under
    // "/data/data/" are read directly (names beginning with "." and sub-folders skipped); others
    // are listed by the Java side (query 28). sort 1 sorts ascending, 2 reverses the order found, else as found.
    static void getFolderFiles(const std::string& folder, std::vector<std::string>& result, const char* extension,
                               int sort);

    // ---- Numbers, time and angles ----
    // Seeds the game's random generator with the current time in seconds.
    static void randomize();
    // Non-negative random integer below n; 0 for n = 0.
    static int randomInt(int n);
    // Wall-clock milliseconds (the engine clock: virtual in tests).
    static int64_t millisecond();
    // Local time as "%Y%m%d%H%M%S" and "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    static float radianToDegree(float radians);
    static float degreeToRadian(float degrees);
    // The base angle of the vector from b to a: atan(dy/dx) when both differ from 0, 0 when only
    // dx does, pi/2 when only dy does, 0 for equal points.
    static float twoPointRadian(const engine::Vec2* a, const engine::Vec2* b);
    // The direction of the vector from b to a in [0, 2 pi) (equal points give pi).
    static float twoPointRadianNormal(const engine::Vec2* a, const engine::Vec2* b);
    static float twoPointDegreeNormal(const engine::Vec2* a, const engine::Vec2* b);
    // The angle between two directions in degrees, folded into [0, 180] (e.g. (10, 350) gives 20).
    static float subDegree(float a, float b);

    // ---- Nodes and geometry ----
    // The node's bounding box in world space (the box itself without a parent).
    static engine::Rect calculateAABBInWorld(const engine::Node* node);
    // The union of the world boxes of a null-terminated list of nodes; zero for an empty list.
    static engine::Rect combineAABBInWorld(const engine::Node* first, ...) __attribute__((sentinel));
    // The rectangle scaled about its centre.
    static engine::Rect zoomRect(const engine::Rect& rect, float scale);
    // Products of scale X and of scale Y over the node and its ancestors.
    static engine::Vec2 getNodeToWorldScale(const engine::Node* node);
    // Sum of rotation skew X over the node and its ancestors (degrees).
    static float getNodeToWorldRotation(const engine::Node* node);
    // Sums of rotation skew X and skew Y.
    static engine::Vec2 getNodeToWorldRotationXY(const engine::Node* node);
    // Changes the anchor point without moving the node on screen (through the node's transform).
    static void setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor);
    // The same by arithmetic on position, scale and size (exact for unrotated nodes).
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);
    // A direct child with the tag if there is one, else the first found depth-first.
    static engine::Node* findChildByTag(engine::Node* node, int tag);
    // The first descendant, depth-first in child order, whose name begins with the prefix.
    static engine::Node* findChildByNameStartWith(engine::Node* node, const char* prefix);
    // The node and every ancestor are visible (false for null).
    static bool isVisibleInParent(const engine::Node* node);

    // Point lists kept as heap points (the painting canvas' strokes).
    static void clearCcpArray(std::vector<engine::Vec2*>& points);
    static void releaseCcpArray(std::vector<engine::Vec2*>* points);
    static std::vector<engine::Vec2*>* cloneCcpArray(const std::vector<engine::Vec2*>& points);

    // ---- Scenes and effects ----
    // Replaces the running scene (or runs it when none runs yet); through a fade to black of
    // fadeSeconds when that is not 0. Nothing changes for a null scene, nor for a fade to the
    // scene already running (logged).
    static void showScene(engine::Scene* scene, float fadeSeconds);
    // Replaces the running scene by the given one, which may be a transition that carries the
    // next scene (TransitionFade::create (...)).
    static void showScene(engine::Scene* sceneOrTransition);
    // The particle system of a particle file added to node, at the centre of the node's content or
    // at the given point of the node's space; it removes itself once its particles are done. Null
    // (logged) for a null node or a file that cannot be read. QXUtils::playParticle can also place
    // it at a toolkit node's touch rectangle.
    static engine::ParticleSystemQuad* playParticle(const char* file, engine::Node* node);
    static engine::ParticleSystemQuad* playParticle(const char* file, engine::Node* node, const engine::Vec2& at);

    // ---- Java side ----
    // Opened by openPlumtale when no address is given (a value of the deployment).
    static constexpr const char* kMakerPageAddress = "https://www.hurvo.example/";
    // Opens the address (Java action 1), or the maker's page for a null or empty one.
    static void openPlumtale(const char* address = nullptr);

    // ---- Device-type comparisons (the device type of Java query 33) ----
    // The iPhone 5 and 5c ("iPhone5,1" to "iPhone5,4").
    static bool isIPhone5();
    // The running device is too slow for the heavier effects: isIosLowPerformanceDevice ().
    static bool isLowPerformanceDevice();
    // An iPhone up to the 4S ("iPhone1," to "iPhone4,"), an iPod touch up to the fifth
    // generation ("iPod1," to "iPod5,") or an iPad up to the iPad 2 and first mini ("iPad1,",
    // "iPad2,"): the running device, or the given device type (null: false). Android model
    // names never match.
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDevice(const std::string& deviceType);
    static bool isIosLowPerformanceDevice(const char* deviceType);

    // ---- Device facts with fixed answers on this platform ----
    static int getDeviceOSVersion() { return 0; }
    static std::string getDeviceOrientation() { return "0"; }
    static std::string getStatusBarOrientation() { return "0"; }
    static bool isIosRetina() { return true; }
    static int getIOSDisplayScaleTimes() { return 1; }
    static std::string getSystemLanguage() { return "CN"; }
};
