#pragma once
// Static helpers of the games: hit tests on collision rectangles that can be shrunk or grown about
// their centre, moving a node under another parent without moving it on screen, particle bursts,
// random helpers, the blank-pixel share of a picture and two looping node animations (tool wobble
// and blink) known by fixed action tags. No state of its own. Main thread only.
//
// Collision rectangle of a node: a toolkit sprite, layer or skeleton gives its content rectangle in
// world space, any other node its bounding box taken to world space through its parent. Given a
// space node, only the rectangle's origin is converted into that node's space; the size stays in
// world units (callers compare it against rectangles built the same way). Finally it is scaled
// about its centre by the factors (width = x factor, height = y factor): (1, 1) leaves it alone,
// (0.5, 0.5) halves it, (0, 0) leaves an empty rectangle at the centre.
#include <string>
#include <vector>

#include "engine/base/Types.h"

#include <functional>

#include "engine/actions/TransformActions.h"

namespace engine {
class Image;
class Label;
class LayerColor;
class Node;
class RenderTexture;
class Sequence;
class Texture2D;
class Touch;
}  // namespace engine

class ParticleSystemQuadEx;
class QXSkeletonAnimation;
class QXSprite;

class GameUtils {
public:
    GameUtils() = delete;

    // Action tags of the two loops (the signed 32-bit values of 0xB24042A9.. and 0xB2404691..).
    static constexpr int kToolAnimationTag = static_cast<int>(0xB24042A9u);       // -1304411479
    static constexpr int kToolAnimationDelayTag = static_cast<int>(0xB24042AAu);  // -1304411478
    static constexpr int kFadeInOutTag = static_cast<int>(0xB2404691u);           // -1304410479
    static constexpr int kFadeInOutDelayTag = static_cast<int>(0xB2404692u);      // -1304410478
    // The finger hint of playFingerTip / playFingerTipRound.
    static constexpr int kFingerTipTag = 20160601;
    static constexpr int kFingerTipRoundTag = 20160602;

    // ---- Hit tests ----
    // The node's collision rectangle (see above); the zero rectangle for a null node.
    static engine::Rect getCollideRectInNode(engine::Node* node, engine::Node* space,
                                             const engine::Size& factors = engine::Size(1, 1));
    // Whether node's position, taken into other's parent space, lies in other's collision
    // rectangle (in its parent's space, scaled by factors).
    static bool isNodeInsideOtherNode(engine::Node* node, engine::Node* other,
                                      const engine::Size& factors = engine::Size(1, 1));
    // Whether the collision rectangles of a and b, both relative to b's parent, intersect.
    static bool isNodeIntersectOtherNode(engine::Node* a, engine::Node* b,
                                         const engine::Size& factorsA = engine::Size(1, 1),
                                         const engine::Size& factorsB = engine::Size(1, 1));
    // Whether a's collision rectangle relative to b's parent intersects b's plain bounding box.
    static bool isNodeIntersectOtherNode2(engine::Node* a, engine::Node* b,
                                          const engine::Size& factorsA = engine::Size(1, 1));
    // Whether the point (in node's parent space) lies in node's bounding box. The size is not used.
    static bool isPointInsideNode(const engine::Vec2& point, engine::Node* node,
                                  const engine::Size& unused = engine::Size(1, 1));
    // The same for a touch's location. The size is not used.
    static bool isTouchInsideNode(engine::Touch* touch, engine::Node* node,
                                  const engine::Size& unused = engine::Size(1, 1));
    // The same, and the touch within radius of the node's bounding-box centre.
    static bool isTouchInsideNode(engine::Touch* touch, engine::Node* node, const engine::Size& unused, float radius);

    // ---- Re-parenting ----
    // Moves the node under newParent keeping its on-screen position, local z-order, tag and running
    // actions. A delay of exactly 0 moves it at once; any other delay moves it from an action on the
    // node after that many seconds (the position is taken then).
    static void layerChange(engine::Node* node, engine::Node* newParent, float delay);

    // ---- Particles ----
    // A burst of the file at node's position plus the offset, added to node's parent at z and
    // scaled by 1 / the parent's x scale, removed when it finishes. Null when the file does not load.
    static ParticleSystemQuadEx* playParticle(engine::Node* node, const std::string& file,
                                              const engine::Vec2& offset = engine::Vec2::ZERO, int z = 0,
                                              bool withSound = false);
    // The burst "particles/<name>.plist" (with its sound) under node as the child childName; when
    // node already has a child of that name, that child is only moved to the position.
    static void onPlayParticle2(engine::Node* node, const std::string& name, const engine::Vec2& position,
                                const std::string& childName, int z, float scale);
    // Particles kept under a node by child name (the file is a full path here).
    static ParticleSystemQuadEx* playParticleToNode(engine::Node* node, const std::string& file,
                                                    const engine::Vec2& position, const std::string& childName,
                                                    int z = 0, bool withSound = false);
    // "particles/<name>.plist" under node as childName, replacing a running one of that name.
    static ParticleSystemQuadEx* onPlayParticle(engine::Node* node, const std::string& name,
                                                const engine::Vec2& position, const std::string& childName,
                                                int z = 0);
    // Stops emitting (the live particles finish).
    static void pauseParticle(engine::Node* node, const std::string& childName);
    static void updateParticlePostion(engine::Node* node, const std::string& childName, const engine::Vec2& position);
    static void removeParticle(engine::Node* node, const std::string& childName);

    // ---- Random (the engine's seeded generator) ----
    static bool randomBool();
    // -(n-1)..n-1: a random sign, then 0..n-1.
    static int randomInt(int n);
    // x and y each a + 0..(b-a-1), each negated with probability one half.
    static engine::Vec2 randomPostion(int a, int b);

    // ---- Pictures ----
    // Share (0..1) of sampled pixels (every 4th pixel of every 4th row) whose alpha is at most 30.
    // An empty picture counts as all blank (1.0).
    static float getImgBlankspace(const engine::Image* image);
    // The node drawn at the origin into a new picture of its content size (the caller releases it).
    static engine::Image* createImageFromNode(engine::Node* node);
    // 1 when the pixel's alpha is above the threshold, 0 when not, -1 outside the picture. (x, y)
    // with the origin at the picture's bottom-left, as the scene counts.
    static int isTransparentPoint(const engine::Image* image, int x, int y, int threshold);
    // Whether the world point falls on a pixel of the node whose alpha is above 50.
    static bool isOpacityPoint(engine::Node* node, const engine::Vec2& worldPoint);

    // ---- Looping animations of toolkit nodes ----
    // A sine-eased swing of +-20 degrees about the saved rotation, 0.7 s each way, after the delay.
    static void playToolAnimation(engine::Node* node, float delay);
    // Stops the swing (and its delayed start) and puts the saved rotation back.
    static void stopToolAnimation(engine::Node* node);
    // Stops the node's actions, makes it transparent, then forever: show, fade in 0.5 s, fade out
    // 0.5 s, after the delay.
    static void spriteFadeInOut(engine::Node* node, float delay);
    // Stops the blink (and its delayed start) and fades the node out over 0.5 s.
    static void spriteStopFadeInOut(engine::Node* node);

    // ---- Distance and shape tests ----
    // World positions of the two nodes within radius.
    static bool isNodeCloseToOtherNode(engine::Node* a, engine::Node* b, float radius);
    // The squared world distance of the two nodes when within radius, else -1.
    static float getNodeCloseToOtherNode(engine::Node* a, engine::Node* b, float radius);
    static bool isPointCloseToPoint(const engine::Vec2& a, const engine::Vec2& b, float radius);
    static bool isPointInsideCircle(const engine::Vec2& point, const engine::Vec2& centre, float radius);
    static bool isPointInOtherPointCircle(const engine::Vec2& point, const engine::Vec2& centre, float radius);
    // Whether the touch is within radius of the node's world position.
    static bool isTouchInsideCircle(engine::Touch* touch, engine::Node* node, float radius);
    // World bounding boxes, points and centre distances.
    static bool isOneCollideWithOne(engine::Node* a, engine::Node* b);
    static bool isOneCollideWithOne(engine::Node* node, const engine::Vec2& worldPoint);
    static bool isOneCollideWithOne(const engine::Vec2& worldPoint, engine::Node* node);
    static bool isOneCollideWithOne(const engine::Rect& a, const engine::Rect& b);
    static bool isOneCollideWithOne(engine::Node* a, engine::Node* b, float radius);
    // Box centres within 20 points.
    static bool isOneCollideWithAnotherOne(engine::Node* a, engine::Node* b);
    // One of nine points of the world bounding box: 0 centre, 1 left-bottom, 2 bottom, 3 right-bottom,
    // 4 right, 5 right-top, 6 top, 7 left-top, 8 left.
    static engine::Vec2 getPositionWorld(engine::Node* node, int where);
    // Distance between the world bounding-box centres.
    static float GetDistance(engine::Node* a, engine::Node* b);
    // The touch in the node's content rectangle (0, 0, width, height).
    static bool TouchInNode(engine::Touch* touch, engine::Node* node);
    // Rotated rectangles are not tested.
    static bool isCollideForRotateRect(engine::Node* a, engine::Node* b) { return false; }
    // The point turned about the centre by degrees (clockwise, as node rotations turn).
    static engine::Vec2 GetRotatePos(const engine::Vec2& point, const engine::Vec2& centre, float degrees);

    // Length of the opaque run (alpha above 50) from (x, y) rightwards in the render texture's
    // picture, y from the bottom; 0 when (x, y) is outside or transparent.
    static int getCollideWidth(engine::RenderTexture* texture, int x, int y);
    // The picture cut into cells of cellSize pixels, row by row from the bottom: true for a cell
    // whose centre pixel has alpha above 50.
    static std::vector<bool> initBubble(const engine::Image* image, int cellSize);

    // ---- Skeleton helpers ----
    // Whether the world point lies in the outline of the slot's current attachment.
    static bool isClickInSkeleton(QXSkeletonAnimation* skeleton, const std::string& slotName,
                                  const engine::Vec2& worldPoint);
    static bool isTouchInSkeletonBox(QXSkeletonAnimation* skeleton, const std::string& slotName,
                                     engine::Touch* touch);
    // Replaces the slot's picture; a missing slot or a slot without a region picture is reported
    // in a message box (and false).
    static bool setSlotTexture(QXSkeletonAnimation* skeleton, const std::string& slotName, const std::string& file);
    static bool setSlotTexture(QXSkeletonAnimation* skeleton, const std::string& slotName, engine::Texture2D* texture);

    // ---- Boards and zoom ----
    // Moves the board out by the offset in 0.5 s, runs swap (which changes what it holds) and moves
    // it back in 0.5 s, with the sound "Common:itemIn". Gives the time taken.
    static float changeBoardKind(engine::Node* board, const engine::Vec2& offset, std::function<void()> swap);
    // Zooms the node to the scale about a world point (which stays where it is on screen) in
    // 0.5 s, with the sound "P007:001"; zoom out returns to scale 1 about the point.
    static void nodeZoomIn(engine::Node* node, const engine::Vec2& worldPoint, float scale);
    static void nodeZoomOut(engine::Node* node, const engine::Vec2& worldPoint);
    // A countdown in the middle of the parent: 3, 2, 1 and the start picture, one a second, then
    // done. Gives the time until done.
    static float playBeginNum(engine::Node* parent, std::function<void()> done);

    // ---- Labels ----
    // A new label of the same font, text, colours, anchor and position (not added anywhere).
    static engine::Label* copyLabel(engine::Label* label);
    // A copy in the colour of a judgement: "perfect", "great" or "good" (others keep the colour).
    static engine::Label* cloneTTFLabel(engine::Label* label, const std::string& judgement);
    // The text of a message key (the empty text for a key the table lacks).
    static void setLableString(engine::Label* label, const std::string& key);

    // ---- Property-list readers ----
    // The segment's cubic of a path file (see QXBezierPlist); zero when there is no such segment.
    static engine::BezierConfig GetOneBezierConfig(const std::string& file, size_t curve, size_t segment);
    // One curve of a path file as a sequence: placed at its first point, then segmentSeconds per
    // segment. Null when there is no such curve.
    static engine::Sequence* readBezierAction(const std::string& file, size_t curve, float segmentSeconds);
    // The polygons of a body of a shape file: "bodies" -> body -> "fixtures" -> each "polygons".
    static std::vector<std::vector<engine::Vec2>> getPhysicalVec2WithFile(const std::string& file,
                                                                          const std::string& body);

    // ---- Debug drawing ----
    // A translucent rectangle of a random colour over the node's collision rectangle, added to
    // parent (in whose space it is drawn).
    static engine::LayerColor* createLayerColor(engine::Node* node, engine::Node* parent,
                                                const engine::Size& factors = engine::Size(1, 1));

    // ---- Moves and hints ----
    // Moves the layer by the offset in the duration with a back ease (in: ease out, out: ease in).
    static float moveInSlaverLayer(engine::Node* layer, const engine::Vec2& offset, float duration = 0.5f);
    static float moveOutSlaverLayer(engine::Node* layer, const engine::Vec2& offset, float duration = 0.5f);
    // Every item back to its saved position, the chosen one 50 points right of it, in 0.3 s.
    static void moveOutSelectItem(const std::vector<engine::Node*>& items, engine::Node* chosen);
    // A finger sliding from one point to another (tag 20160601), or round a centre (20160602),
    // forever until stopFingerTip.
    static void playFingerTip(engine::Node* finger, const engine::Vec2& from, const engine::Vec2& to);
    static void playFingerTipRound(engine::Node* finger, const engine::Vec2& centre, float radius);
    static void stopFingerTip(engine::Node* finger);

    // ---- Sound ----
    // Plays the key unless it is already playing; the audio id, or -1.
    static int playSound(const std::string& key);

    // ---- Stored integer lists (comma-separated under a key of the key-value store) ----
    static std::vector<int> getListByKey(const std::string& key);
    static void saveListByKey(const std::string& key, const std::vector<int>& list);
    // Sets the value at index (the list grows with zeros to reach it).
    static void updateListByKey(const std::string& key, size_t index, int value);
    static void addDataToListByKey(const std::string& key, int value);
    // Removes every occurrence.
    static void removeDataFromListByKey(const std::string& key, int value);
    // Parses "1,2,3"; shuffled with the seeded generator when asked.
    static std::vector<int> getListByString(const std::string& text, bool shuffle = false);
    // Each integer followed by "|": {1, 2} gives "1|2|".
    static std::string getStringFromVector(const std::vector<int>& values);
    // Reads "|"-separated integers; empty pieces are skipped.
    static std::vector<int> getVectorFromString(const std::string& text);
};
