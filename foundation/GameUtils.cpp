/*
 * Static helpers for scene nodes: hit tests, re-parenting, particle bursts, looping hint
 * animations, picture sampling and integer lists in the key-value store. Positions and boxes live
 * in the space of a node's parent, so the tests first bring both sides into one space, either the
 * world or one node's parent. Looping animations are found again by their action tags, and their
 * start methods call the matching stop method first so that a second start replaces the first.
 * Particle children are found by name in the same way. The list helpers read the whole list,
 * change it and write it back.
 */
#include "foundation/GameUtils.h"

#include <climits>
#include <cmath>

#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/Image.h"
#include "engine/scene/RenderTexture.h"
#include "foundation/Common.h"
#include "foundation/DelayedRun.h"
#include "foundation/NoviceFinger.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "toolkit/QXBase.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

void logLine(const char* function, const std::string& message) {
    engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s", function, message.c_str());
}

// A parent-space point in world space (a node without a parent is its own world).
Vec2 parentToWorld(const Node* node, const Vec2& point) {
    // getPosition is relative to the parent, so it is the parent that converts it; the node's own
    // conversion would apply its own transform as well.
    return node->getParent() ? node->getParent()->convertToWorldSpace(point) : point;
}
Vec2 worldToParent(const Node* node, const Vec2& world) {
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}
Vec2 worldPosition(const Node* node) { return parentToWorld(node, node->getPosition()); }

Rect worldBoundingBox(const Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent() ? node->getParent()->getNodeToWorldAffineTransform().apply(box) : box;
}
Vec2 centreOf(const Rect& r) { return {r.getMidX(), r.getMidY()}; }

// Stops whichever of the two tags runs; true when one did.
bool stopTags(Node* target, int loopTag, int delayTag) {
    bool stopped = false;
    for (int tag : {loopTag, delayTag}) {
        if (target->getActionByTag(tag)) {
            target->stopActionByTag(tag);
            stopped = true;
        }
    }
    return stopped;
}

// Carries over the position, z order and tag. The node's own scale and rotation are not adjusted,
// so its look changes if the two parents are scaled or turned differently.
void moveKeepingScreenPosition(Node* node, Node* newParent) {
    // Leaving the old parent drops that parent's reference, which may be the last one; this one
    // keeps the node alive until the new parent holds it.
    engine::RefPtr<Node> keep(node);
    // Must be worked out before the node is removed, because worldPosition needs the old parent.
    const Vec2 position = newParent->convertToNodeSpace(worldPosition(node));
    // Passing false leaves the node's running actions in place, which matters when this is called
    // from an action of the node itself, as layerChange does after a delay.
    node->removeFromParentAndCleanup(false);
    newParent->addChild(node, node->getLocalZOrder(), node->getTag());
    node->setPosition(position);
}

// A null node, a missing child and a child of another type all give null, so callers need only one
// test.
ParticleSystemQuadEx* particleChild(Node* node, const std::string& childName) {
    return node ? dynamic_cast<ParticleSystemQuadEx*>(node->getChildByName(childName)) : nullptr;
}

std::string particleFile(const std::string& name) { return "particles/" + name + ".plist"; }

}  // namespace

// ---------------------------------------------------------------- hit tests

Rect GameUtils::getCollideRectInNode(Node* node, Node* space, const Size& factors) {
    if (!node) return Rect::ZERO;
    Rect rect;
    QXBase* base = QXBase::convertToQXBase(node);
    const int type = base ? base->getQXInstanceType() : QXInstanceTypeNone;
    if (type == QXInstanceTypeSprite || type == QXInstanceTypeLayer || type == QXInstanceTypeSkeleton) {
        rect = base->getContentRectInWorld();
    } else {
        rect = worldBoundingBox(node);
    }
    if (space) rect.origin = space->convertToNodeSpace(rect.origin);
    // The shift uses the full width, so it has to come before the width is scaled. A width of 100
    // with a factor of 0.5 moves the left edge by 25 and leaves 50, with the centre where it was.
    rect.origin.x += rect.size.width * (1 - factors.width) * 0.5f;
    rect.origin.y += rect.size.height * (1 - factors.height) * 0.5f;
    rect.size.width *= factors.width;
    rect.size.height *= factors.height;
    return rect;
}

// Only the node's position point is tested, not its area, so a node that overlaps the other one
// with its edge alone does not count.
bool GameUtils::isNodeInsideOtherNode(Node* node, Node* other, const Size& factors) {
    if (!node || !other) return false;
    const Vec2 point = worldToParent(other, worldPosition(node));
    return getCollideRectInNode(other, other->getParent(), factors).containsPoint(point);
}

// Both rectangles are taken in the space of b's parent, since rectangles from different spaces
// can't be compared.
bool GameUtils::isNodeIntersectOtherNode(Node* a, Node* b, const Size& factorsA, const Size& factorsB) {
    if (!a || !b) return false;
    return getCollideRectInNode(a, b->getParent(), factorsA)
        .intersectsRect(getCollideRectInNode(b, b->getParent(), factorsB));
}

// Unlike isNodeIntersectOtherNode, this takes b's plain bounding box, with no factors and no
// content rectangle. That box is already in the space of b's parent, where a's rectangle is
// brought too.
bool GameUtils::isNodeIntersectOtherNode2(Node* a, Node* b, const Size& factorsA) {
    if (!a || !b) return false;
    return getCollideRectInNode(a, b->getParent(), factorsA).intersectsRect(b->getBoundingBox());
}

// The point must be in the space of the node's parent, as the bounding box is. The size argument
// has no effect.
bool GameUtils::isPointInsideNode(const Vec2& point, Node* node, const Size&) {
    return node && node->getBoundingBox().containsPoint(point);
}

bool GameUtils::isTouchInsideNode(engine::Touch* touch, Node* node, const Size& unused) {
    if (!touch || !node) return false;
    return isPointInsideNode(worldToParent(node, touch->getLocation()), node, unused);
}

// The touch must pass both tests: inside the bounding box and within the radius of the box's
// centre in world space. A touch in the corner of a large box fails when the radius is small.
bool GameUtils::isTouchInsideNode(engine::Touch* touch, Node* node, const Size& unused, float radius) {
    if (!isTouchInsideNode(touch, node, unused)) return false;
    return touch->getLocation().distance(centreOf(worldBoundingBox(node))) <= radius;
}

// ---------------------------------------------------------------- re-parenting

void GameUtils::layerChange(Node* node, Node* newParent, float delay) {
    if (!node || !newParent) {
        logLine(__func__, "null node or parent");
        return;
    }
    if (delay == 0) {
        moveKeepingScreenPosition(node, newParent);
        return;
    }
    engine::RefPtr<Node> parent(newParent);
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create([node, parent] { moveKeepingScreenPosition(node, parent.get()); })));
}

// ---------------------------------------------------------------- particles

ParticleSystemQuadEx* GameUtils::playParticle(Node* node, const std::string& file, const Vec2& offset, int z,
                                              bool withSound) {
    if (!node || !node->getParent()) {
        logLine(__func__, "no node or no parent for " + file);
        return nullptr;
    }
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(file, withSound);
    if (!system) return nullptr;
    // This burst also asks for the narrator; the sound table has no such row today.
    if (withSound && file == "particles/step04.plist") Common::sound.play("narrator:girl");
    // The burst becomes a sibling of the node, not its child, so it does not follow the node when
    // that moves later. Node position and offset are both in the parent's space.
    Node* parent = node->getParent();
    system->setPosition(node->getPosition() + offset);
    // The system removes itself when it finishes, so the pointer returned to the caller must not
    // be kept beyond that.
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system, z);
    // Cancels the parent's scale, so the burst keeps its own size: under a parent scaled to 0.5 it
    // gets a scale of 2.
    system->setScale(1 / parent->getScaleX());
    return system;
}

void GameUtils::onPlayParticle2(Node* node, const std::string& name, const Vec2& position,
                                const std::string& childName, int z, float scale) {
    if (!node) return;
    // While a child of this name exists, a call only moves it, so calling this on every touch move
    // drags one burst along and does not start many.
    if (Node* running = node->getChildByName(childName)) {
        running->setPosition(position);
        return;
    }
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(particleFile(name), true);
    if (!system) return;
    system->setPosition(position);
    system->setName(childName);
    system->setScale(scale);
    system->setAutoRemoveOnFinish(true);
    // Turns the burst against the rotation of the node's parent: 30 degrees there gives -30 here.
    if (node->getParent()) system->setRotation(-node->getParent()->getRotation());
    node->addChild(system, z);
}

// Does not look for a child that already has this name. Callers that want only one at a time go
// through onPlayParticle, which removes the old one first.
ParticleSystemQuadEx* GameUtils::playParticleToNode(Node* node, const std::string& file, const Vec2& position,
                                                    const std::string& childName, int z, bool withSound) {
    if (!node) return nullptr;
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(file, withSound);
    if (!system) return nullptr;
    system->setPosition(position);
    system->setName(childName);
    system->setAutoRemoveOnFinish(true);
    node->addChild(system, z);
    return system;
}

// Restarts the burst: a running one of the same name is taken away first, so later lookups by that
// name find the new one.
ParticleSystemQuadEx* GameUtils::onPlayParticle(Node* node, const std::string& name, const Vec2& position,
                                                const std::string& childName, int z) {
    removeParticle(node, childName);
    return playParticleToNode(node, particleFile(name), position, childName, z, true);
}

// Stops the system but does not detach it here, unlike removeParticle, which takes the child away
// at once.
void GameUtils::pauseParticle(Node* node, const std::string& childName) {
    if (ParticleSystemQuadEx* system = particleChild(node, childName)) system->stopSystem();
}

void GameUtils::updateParticlePostion(Node* node, const std::string& childName, const Vec2& position) {
    if (ParticleSystemQuadEx* system = particleChild(node, childName)) system->setPosition(position);
}

void GameUtils::removeParticle(Node* node, const std::string& childName) {
    if (ParticleSystemQuadEx* system = particleChild(node, childName)) system->removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- random

bool GameUtils::randomBool() { return QXUtilsHelpers::randomInt(2) == 1; }

// The sign is drawn apart from the size, so n = 5 gives -4 to 4. Zero comes up twice as often as
// any other value, since both signs lead to it.
int GameUtils::randomInt(int n) {
    const bool positive = randomBool();
    const int r = QXUtilsHelpers::randomInt(n);
    return positive ? r : -r;
}

// Each coordinate gets a size from a up to but not including b and its own sign. With 10 and 20, x
// and y each lie in 10 to 19 or -19 to -10, so the point stays clear of the origin. b should be
// greater than a.
Vec2 GameUtils::randomPostion(int a, int b) {
    int x = a + QXUtilsHelpers::randomInt(b - a);
    int y = a + QXUtilsHelpers::randomInt(b - a);
    if (!randomBool()) x = -x;
    if (!randomBool()) y = -y;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// ---------------------------------------------------------------- pictures

float GameUtils::getImgBlankspace(const engine::Image* image) {
    if (!image) {
        logLine(__func__, "no picture");
        return 1.0f;
    }
    const int width = image->getWidth(), height = image->getHeight();
    // No samples at all: nothing is painted, so all of it is blank.
    if (width <= 0 || height <= 0) return 1.0f;
    const uint8_t* data = image->getData();
    int blank = 0;
    for (int y = 0; y < height; y += 4) {
        const uint8_t* row = data + static_cast<size_t>(y) * width * 4;
        // Pixels are four bytes with alpha last, so the data must be in that format. The
        // comparison adds 1 for an alpha below 31.
        for (int x = 0; x < width; x += 4) blank += row[x * 4 + 3] < 31;
    }
    // Rounds up to match the loops, which also sample the start of an incomplete step: a width of
    // 10 is sampled at 0, 4 and 8, and (10 + 3) / 4 is 3.
    const int samples = ((width + 3) / 4) * ((height + 3) / 4);
    return static_cast<float>(blank) / static_cast<float>(samples);
}

// Draws the node into an off-screen target of its content size. The caller owns the returned
// picture and must release it, as isOpacityPoint does.
engine::Image* GameUtils::createImageFromNode(Node* node) {
    if (!node) return nullptr;
    const Size size = node->getContentSize();
    auto* target = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!target) return nullptr;
    const Vec2 position = node->getPosition();
    const Vec2 anchor = node->getAnchorPoint();
    // Drawn with its content rectangle on the picture, whatever its anchor.
    node->setPosition(Vec2(size.width * anchor.x, size.height * anchor.y));
    target->beginWithClear(0, 0, 0, 0);
    node->visit(engine::Director::getInstance()->getRenderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
    target->end();
    // The node was moved only for the drawing; without this it would stay at the picture's corner
    // in the real scene.
    node->setPosition(position);
    return target->newImage();
}

// Gives 1 when alpha is above the threshold, 0 when it is not, and -1 for a null picture or a
// point outside it. So 1 stands for a painted point, despite the name. In a picture 100 high, y =
// 0 reads row 99.
int GameUtils::isTransparentPoint(const engine::Image* image, int x, int y, int threshold) {
    if (!image || x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return -1;
    // Pictures are stored top row first; the scene counts y from the bottom.
    const size_t row = static_cast<size_t>(image->getHeight() - 1 - y);
    const uint8_t alpha = image->getData()[(row * image->getWidth() + x) * 4 + 3];
    return alpha > threshold ? 1 : 0;
}

// Renders the node afresh on each call, which is costly for something called on every touch move.
// A point outside the node counts as not opaque, because only the result 1 is accepted.
bool GameUtils::isOpacityPoint(Node* node, const Vec2& worldPoint) {
    if (!node) return false;
    engine::Image* image = createImageFromNode(node);
    if (!image) return false;
    const Vec2 local = node->convertToNodeSpace(worldPoint);
    const bool opaque =
        isTransparentPoint(image, static_cast<int>(std::floor(local.x)), static_cast<int>(std::floor(local.y)), 50) == 1;
    image->release();
    return opaque;
}

// ---------------------------------------------------------------- looping animations

void GameUtils::playToolAnimation(Node* node, float delay) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    stopToolAnimation(node);
    const float r = base->getSavedRotation();
    auto swing = [](float angle) { return engine::EaseSineInOut::create(engine::RotateTo::create(0.7f, angle)); };
    auto* loop = engine::Sequence::create(
        swing(r - 20), engine::Repeat::create(engine::Sequence::create(swing(r + 20), swing(r - 20)), UINT_MAX));
    loop->setTag(kToolAnimationTag);
    foundation::runAfterDelay(base->nodeInstance(), loop, delay, kToolAnimationDelayTag);
}

void GameUtils::stopToolAnimation(Node* node) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    Node* target = base->nodeInstance();
    // Either the swing or its wait may be present, depending on whether the delay has passed. The
    // rotation is put back only when one is found, so a node that was not swinging keeps its
    // present angle.
    for (int tag : {kToolAnimationTag, kToolAnimationDelayTag}) {
        if (target->getActionByTag(tag)) {
            target->stopActionByTag(tag);
            target->setRotation(base->getSavedRotation());
        }
    }
}

void GameUtils::spriteFadeInOut(Node* node, float delay) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    spriteStopFadeInOut(node);
    Node* target = base->nodeInstance();
    // Also ends the fade that spriteStopFadeInOut may just have started, which would otherwise
    // work against the new loop. Every other action on the node, such as a tool swing, stops too.
    target->stopAllActions();
    // Keeps the node invisible during the delay, so that the first fade-in starts from nothing.
    target->setOpacity(0);
    auto* loop = engine::RepeatForever::create(engine::Sequence::create(
        engine::Show::create(), engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f)));
    loop->setTag(kFadeInOutTag);
    foundation::runAfterDelay(target, loop, delay, kFadeInOutDelayTag);
}

void GameUtils::spriteStopFadeInOut(Node* node) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    Node* target = base->nodeInstance();
    // The closing fade runs only if the blinking or its wait was found, so calling this on a node
    // that does not blink leaves its opacity alone.
    for (int tag : {kFadeInOutTag, kFadeInOutDelayTag}) {
        if (target->getActionByTag(tag)) {
            target->stopActionByTag(tag);
            base->runActionFadeTo(0.5f, 0, 0, false, 0, false);
        }
    }
}

// ---------------------------------------------------------------- distance and shape tests

bool GameUtils::isNodeCloseToOtherNode(Node* a, Node* b, float radius) { return getNodeCloseToOtherNode(a, b, radius) >= 0; }

// Returns the squared distance, or -1 when the nodes are too far apart or one is null. Offsets of
// 3 and 4 give 25 with a radius of 5, and -1 with a radius of 4.
float GameUtils::getNodeCloseToOtherNode(Node* a, Node* b, float radius) {
    if (!a || !b) return -1;
    const float squared = worldPosition(a).distanceSquared(worldPosition(b));
    return squared <= radius * radius ? squared : -1;
}

// Compares squares and so needs no square root. A point exactly on the circle counts as close.
bool GameUtils::isPointCloseToPoint(const Vec2& a, const Vec2& b, float radius) {
    return a.distanceSquared(b) <= radius * radius;
}
bool GameUtils::isPointInsideCircle(const Vec2& point, const Vec2& centre, float radius) {
    return isPointCloseToPoint(point, centre, radius);
}
bool GameUtils::isPointInOtherPointCircle(const Vec2& point, const Vec2& centre, float radius) {
    return isPointCloseToPoint(point, centre, radius);
}
// The circle lies around the node's position, that is its anchor, whereas isTouchInsideNode with a
// radius measures from the centre of the bounding box.
bool GameUtils::isTouchInsideCircle(engine::Touch* touch, Node* node, float radius) {
    return touch && node && isPointCloseToPoint(touch->getLocation(), worldPosition(node), radius);
}

bool GameUtils::isOneCollideWithOne(Node* a, Node* b) {
    return a && b && worldBoundingBox(a).intersectsRect(worldBoundingBox(b));
}
bool GameUtils::isOneCollideWithOne(Node* node, const Vec2& worldPoint) {
    return node && worldBoundingBox(node).containsPoint(worldPoint);
}
bool GameUtils::isOneCollideWithOne(const Vec2& worldPoint, Node* node) { return isOneCollideWithOne(node, worldPoint); }
bool GameUtils::isOneCollideWithOne(const Rect& a, const Rect& b) { return a.intersectsRect(b); }
// Measures between box centres and ignores box sizes, so two large nodes may overlap and still
// fail this test.
bool GameUtils::isOneCollideWithOne(Node* a, Node* b, float radius) {
    return a && b && isPointCloseToPoint(centreOf(worldBoundingBox(a)), centreOf(worldBoundingBox(b)), radius);
}
bool GameUtils::isOneCollideWithAnotherOne(Node* a, Node* b) { return isOneCollideWithOne(a, b, 20.0f); }

// Picks a point on the node's world box: 0 is the centre, then 1 to 8 run counter-clockwise from
// the bottom left corner. A box at (100, 50) of size 40 by 20 gives (140, 50) for 3. A value
// outside 0 to 8 gives the centre.
Vec2 GameUtils::getPositionWorld(Node* node, int where) {
    if (!node) return Vec2::ZERO;
    const Rect r = worldBoundingBox(node);
    static constexpr float kAt[9][2] = {{0.5f, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f},
                                        {1, 1},       {0.5f, 1}, {0, 1}, {0, 0.5f}};
    const auto& at = kAt[where >= 0 && where < 9 ? where : 0];
    return {r.getMinX() + r.size.width * at[0], r.getMinY() + r.size.height * at[1]};
}

// A null node gives 0, the same as two centres that coincide, so callers who need to tell them
// apart must check for null first.
float GameUtils::GetDistance(Node* a, Node* b) {
    if (!a || !b) return 0;
    return centreOf(worldBoundingBox(a)).distance(centreOf(worldBoundingBox(b)));
}

// Tests in the node's own space, so the area turns and scales with the node. isTouchInsideNode
// uses the upright bounding box, which for a turned node also covers empty corners.
bool GameUtils::TouchInNode(engine::Touch* touch, Node* node) {
    if (!touch || !node) return false;
    const Size size = node->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(node->convertToNodeSpace(touch->getLocation()));
}

Vec2 GameUtils::GetRotatePos(const Vec2& point, const Vec2& centre, float degrees) {
    // The minus makes positive degrees turn clockwise, as node rotation does, with y pointing up.
    // Turning (10, 0) by 90 degrees around the origin gives (0, -10).
    const float radians = -degrees * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 d = point - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// ---------------------------------------------------------------- moves and hints

float GameUtils::moveInSlaverLayer(Node* layer, const Vec2& offset, float duration) {
    if (!layer) return 0;
    layer->runAction(engine::EaseBackOut::create(engine::MoveBy::create(duration, offset)));
    return duration;
}

// EaseBackIn first pulls back a little against the offset before leaving. To return the layer to
// where it was, the offset must be the opposite of the one it came in with.
float GameUtils::moveOutSlaverLayer(Node* layer, const Vec2& offset, float duration) {
    if (!layer) return 0;
    layer->runAction(engine::EaseBackIn::create(engine::MoveBy::create(duration, offset)));
    return duration;
}

void GameUtils::moveOutSelectItem(const std::vector<Node*>& items, Node* chosen) {
    for (Node* item : items) {
        QXBase* base = QXBase::convertToQXBase(item);
        if (!base) continue;
        // Starting from the saved position keeps repeated choices from adding up: an item saved at
        // x = 200 goes to 250 when chosen and back to 200 when another is. If chosen matches no
        // item, all of them return.
        Vec2 to = base->getSavedPosition();
        if (item == chosen) to.x += 50;
        item->runAction(engine::MoveTo::create(0.3f, to));
    }
}

void GameUtils::playFingerTip(Node* finger, const Vec2& from, const Vec2& to) {
    if (!finger) return;
    stopFingerTip(finger);
    auto* loop = engine::RepeatForever::create(NoviceFinger::slideCycle(from, to));
    loop->setTag(kFingerTipTag);
    finger->runAction(loop);
}

void GameUtils::playFingerTipRound(Node* finger, const Vec2& centre, float radius) {
    if (!finger) return;
    // Ends either kind of finger loop, so a slide and a round never move the same finger together.
    stopFingerTip(finger);
    // A circle as four quarter moves through its compass points.
    const Vec2 points[4] = {centre + Vec2(radius, 0), centre + Vec2(0, -radius), centre + Vec2(-radius, 0),
                            centre + Vec2(0, radius)};
    // Each lap starts where the last one ended, so Place causes no jump. Around (100, 100) with a
    // radius of 50 it goes from (100, 150) to (150, 100), (100, 50), (50, 100) and back in one
    // second. Show is needed because stopFingerTip hides the finger.
    std::vector<engine::FiniteTimeAction*> steps{engine::Place::create(points[3]), engine::Show::create()};
    for (const Vec2& p : points) steps.push_back(engine::MoveTo::create(0.25f, p));
    auto* loop = engine::RepeatForever::create(engine::Sequence::create(steps));
    loop->setTag(kFingerTipRoundTag);
    finger->runAction(loop);
}

void GameUtils::stopFingerTip(Node* finger) {
    if (!finger) return;
    // Here the two tags are the two kinds of loop. The finger is hidden only if one was running,
    // so a finger shown for another reason stays visible.
    if (stopTags(finger, kFingerTipTag, kFingerTipRoundTag)) finger->setVisible(false);
}

// ---------------------------------------------------------------- sound

int GameUtils::playSound(const std::string& key) {
    // A sound that is still playing is not started again; -1 tells the caller that nothing new
    // began.
    if (Common::sound.isPlaying(key)) return -1;
    return Common::sound.play(key);
}

// ---------------------------------------------------------------- stored lists

std::vector<int> GameUtils::getListByKey(const std::string& key) {
    return getListByString(engine::UserDefault::getInstance()->getStringForKey(key.c_str(), ""));
}

// Writes 3, 7 and 12 as "3,7,12". An empty list is stored as an empty text, which getListByKey
// reads back as an empty list.
void GameUtils::saveListByKey(const std::string& key, const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += ",";
        text += std::to_string(list[i]);
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(key.c_str(), text);
    store->flush();
}

void GameUtils::updateListByKey(const std::string& key, size_t index, int value) {
    std::vector<int> list = getListByKey(key);
    // Fills the gap with zeros: storing 9 at index 3 of a list holding only 4 gives "4,0,0,9".
    if (index >= list.size()) list.resize(index + 1, 0);
    list[index] = value;
    saveListByKey(key, list);
}

void GameUtils::addDataToListByKey(const std::string& key, int value) {
    std::vector<int> list = getListByKey(key);
    list.push_back(value);
    saveListByKey(key, list);
}

void GameUtils::removeDataFromListByKey(const std::string& key, int value) {
    std::vector<int> list = getListByKey(key);
    // Removes every occurrence: taking 1 out of "1,2,1" leaves "2".
    std::erase(list, value);
    saveListByKey(key, list);
}

std::vector<int> GameUtils::getListByString(const std::string& text, bool shuffle) {
    std::vector<int> list;
    for (const std::string& piece : QXUtilsHelpers::split(text, ",")) {
        // Empty pieces are skipped, so "3,,7" gives 3 and 7, and later values move up. atoi turns
        // a piece that does not start with a number into 0.
        if (!piece.empty()) list.push_back(std::atoi(piece.c_str()));
    }
    if (shuffle) {
        // The signed index matters for an empty list: it starts at -1 and the loop does not run,
        // where an unsigned one would wrap round.
        for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(QXUtilsHelpers::randomInt(i + 1))]);
        }
    }
    return list;
}

std::string GameUtils::getStringFromVector(const std::vector<int>& values) {
    std::string text;
    // A "|" follows the last value too, so 1 and 2 become "1|2|". getVectorFromString skips the
    // empty piece this leaves at the end.
    for (int v : values) text += std::to_string(v) + "|";
    return text;
}

std::vector<int> GameUtils::getVectorFromString(const std::string& text) {
    std::vector<int> values;
    for (const std::string& piece : QXUtilsHelpers::split(text, "|")) {
        if (!piece.empty()) values.push_back(std::atoi(piece.c_str()));
    }
    return values;
}
