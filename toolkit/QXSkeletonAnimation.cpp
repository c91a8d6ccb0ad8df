/*
 * Plays a skeleton animation as a toolkit node and adds bone-following nodes, slot fades and
 * runtime slot pictures. Creation shares cached or caller-supplied skeleton data, and clone picks
 * its route by where that data came from. Each update lets the engine pose the skeleton first,
 * then places the bound nodes from that pose, then steps the fades. Bindings and fades hold plain
 * pointers to this node's own bones and slots. Pictures put into a slot are owned here, so a slot
 * must let go of such an attachment before it is freed.
 */
#include "toolkit/QXSkeletonAnimation.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/base/Ref.h"
#include "engine/platform/Touch.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonTextureLoader.h"
#include "engine/skeleton/Timeline.h"
#include "toolkit/QXSkeletonData.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;
using namespace engine::skeleton;

namespace {

constexpr const char* kLogTag = "QXUtils";

// Accepts both kinds that carry an atlas region, which is enough for writing pixels into a page.
// Code that needs a placement (x, y, scale, rotation) uses asRegion instead, since a mesh has
// none. Null for null and for other kinds.
const AtlasRegion* regionOf(const Attachment* attachment) {
    if (!attachment) return nullptr;
    if (attachment->getType() == AttachmentType::Region)
        return static_cast<const RegionAttachment*>(attachment)->getRegion();
    if (attachment->getType() == AttachmentType::Mesh) return static_cast<const MeshAttachment*>(attachment)->getRegion();
    return nullptr;
}

const RegionAttachment* asRegion(const Attachment* attachment) {
    return attachment && attachment->getType() == AttachmentType::Region
               ? static_cast<const RegionAttachment*>(attachment)
               : nullptr;
}

}  // namespace

// One picture shown by setSlotTexture: a one-page, one-region atlas of the picture and the
// region attachment over it. Destroyed attachment first, then atlas, then the loaders.
struct QXSkeletonAnimation::SlotReplacement {
    // Not owned. Together with the attachment's address it tells shownReplacement whether the slot
    // still shows this picture.
    const Slot* slot = nullptr;
    std::unique_ptr<TextureCacheAtlasLoader> pageLoader;  // only for a lent texture
    std::unique_ptr<AtlasAttachmentLoader> loader;
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<RegionAttachment> attachment;

    ~SlotReplacement() {
        attachment.reset();
        atlas.reset();
        loader.reset();
        pageLoader.reset();
    }
};

// Placement copied from a reference attachment before anything is disposed.
struct QXSkeletonAnimation::Geometry {
    float x, y, scaleX, scaleY, rotation, width, height;
};

// ---------------------------------------------------------------- creation

QXSkeletonAnimation* QXSkeletonAnimation::createWithData(QXSkeletonData* data) {
    return engine::createObjectWith<QXSkeletonAnimation>(
        [&](QXSkeletonAnimation* node) { return node->initWithData(data); });
}

QXSkeletonAnimation* QXSkeletonAnimation::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float) {
    // A null from the cache ends the creation here, so callers get null and not an empty node.
    QXSkeletonData* data = QXSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile);
    return data ? createWithData(data) : nullptr;
}

QXSkeletonAnimation* QXSkeletonAnimation::createWithFile(const std::string& baseName, float scale) {
    // A base name of "hero" reads hero.json and hero.atlas.
    return createWithFile(baseName + ".json", baseName + ".atlas", scale);
}

QXSkeletonAnimation* QXSkeletonAnimation::createWithData(const SkeletonData* data, Ref* keepAlive) {
    return engine::createObjectWith<QXSkeletonAnimation>([&](QXSkeletonAnimation* node) {
        if (!node->SkeletonAnimation::initWithData(data, keepAlive)) return false;
        // Neither owned nor held as shared toolkit data: clone therefore takes the copyOverRawData
        // route for such a node.
        node->_ownsSkeletonData = false;
        return true;
    });
}

QXSkeletonAnimation::QXSkeletonAnimation() {
    // Both flags make the node's opacity and colour reach its children as well.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

QXSkeletonAnimation::~QXSkeletonAnimation() {
    if (Skeleton* skeleton = getSkeleton()) {
        for (int i = 0; i < skeleton->getSlotCount(); ++i) {
            Slot& slot = skeleton->getSlot(i);
            // The base class is destroyed after this body and its skeleton still exists until
            // then, so no slot may keep pointing at an attachment freed by the clear below. Slots
            // showing an attachment of the skeleton data are left alone.
            if (shownReplacement(&slot) != _slotReplacements.end()) slot.setAttachment(nullptr);
        }
    }
    _slotReplacements.clear();
    _bindings.clear();
    _slotFades.clear();
    _startedAnimationNames.clear();
}

bool QXSkeletonAnimation::initWithData(QXSkeletonData* data) {
    // The toolkit data is passed a second time as the owner of the raw data, so that the raw data
    // outlives its use by the engine node. Null data, or a failure in the engine, leaves the
    // members untouched and makes the creation fail.
    if (!data || !SkeletonAnimation::initWithData(data->getSkeletonData(), data)) return false;
    _sharedData = data;
    _ownsSkeletonData = false;
    return true;
}

// ---------------------------------------------------------------- engine node overrides

void QXSkeletonAnimation::onAnimationStateEvent(int trackIndex, EventType type, const skeleton::Event* event, int loopCount) {
    RefPtr<Node> keep(this);  // a listener may release the node
    SkeletonAnimation::onAnimationStateEvent(trackIndex, type, event, loopCount);
    if (type != EventType::Start) return;
    TrackEntry* current = getCurrent(trackIndex);
    // Read after the listeners have run, so if one of them switched the track, the name noted is
    // that of the animation current by then. getAnimationName answers from this map.
    if (current && current->getAnimation()) _startedAnimationNames[trackIndex] = current->getAnimation()->getName();
}

void QXSkeletonAnimation::onEnter() {
    // The mix-in's part runs before the engine's, here and in onExit.
    doOnEnter();
    SkeletonAnimation::onEnter();
}

void QXSkeletonAnimation::onExit() {
    doOnExit();
    SkeletonAnimation::onExit();
}

Rect QXSkeletonAnimation::getBoundingBox() const {
    // Without rotation the engine's own box is used. With rotation the skeleton's bounds go
    // through the whole node transform, giving the upright box around the turned skeleton.
    if (getRotationSkewX() == 0) return SkeletonAnimation::getBoundingBox();
    return getNodeToParentAffineTransform().apply(getSkeletonBounds());
}

void QXSkeletonAnimation::update(float dt) {
    RefPtr<Node> keep(this);  // listeners run inside the engine's update
    SkeletonAnimation::update(dt);
    // Must follow the engine's update: bindings read the bones' world values, and running earlier
    // would leave the bound nodes one frame behind the skeleton.
    followBones();
    stepSlotFades(dt);
}

// ---------------------------------------------------------------- mix-in overrides

Size QXSkeletonAnimation::getContentScaleSize() { return getBoundingBox().size; }

Rect QXSkeletonAnimation::getContentRectInWorld() {
    Rect box = getBoundingBox();
    // The bounding box is in the parent's space, so it is the parent's transform that takes it to
    // the world. Without a parent the two spaces are treated as the same.
    return getParent() ? getParent()->getNodeToWorldAffineTransform().apply(box) : box;
}

// Skeleton space is the node's own space, so the skeleton's bounds are already there (the
// engine's box in the parent's space is these bounds through the node's transform).
Rect QXSkeletonAnimation::getContentRectInNode() { return getSkeletonBounds(); }

bool QXSkeletonAnimation::containsTouchLocation(Touch* touch) {
    // A custom rectangle is tested by the mix-in. Otherwise the touch is brought into the node's
    // space and tested against the skeleton's bounds, so the hit area changes with the pose.
    if (isCustomizeTouchRect()) return QXBase::containsTouchLocation(touch);
    return touch && getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

QXSkeletonAnimation* QXSkeletonAnimation::copyOverRawData() const {
    // The raw data lives as long as its owner: the clone keeps the owner alive too.
    QXSkeletonAnimation* copy = createWithData(getSkeletonData(), getSkeletonDataOwner());
    if (copy) {
        copy->_skeletonDataFile = _skeletonDataFile;
        copy->_atlasFile = _atlasFile;
    }
    return copy;
}

// Three sources: shared toolkit data is simply used again, data owned by this node is loaded anew
// from its two file names, and borrowed raw data is shared along with its owner. No step here
// carries over playing tracks, bindings, slot fades or replaced slot pictures, so a caller that
// needs them sets them up on the copy.
QXSkeletonAnimation* QXSkeletonAnimation::clone(bool copyCallbacks, bool cloneOtherChildren) {
    QXSkeletonAnimation* copy = nullptr;
    if (_sharedData) {
        copy = createWithData(_sharedData);
        if (copy) {
            copy->_skeletonDataFile = _skeletonDataFile;
            copy->_atlasFile = _atlasFile;
        }
    } else if (_ownsSkeletonData) {
        copy = createWithFile(_skeletonDataFile, _atlasFile, 1);
    } else {
        copy = copyOverRawData();
    }
    if (!copy) return nullptr;
    QXBase::copyProperties(this, copy, copyCallbacks);
    // Opacity and colour are set here, apart from the mix-in's properties. cloneWithSkeletonData
    // does the same.
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    QXBase::cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
    return copy;
}

// Shares the raw data even when toolkit data is present, and clones no child nodes. With
// copyProperties the callbacks are copied too.
QXSkeletonAnimation* QXSkeletonAnimation::cloneWithSkeletonData(bool copyProperties) {
    QXSkeletonAnimation* copy = copyOverRawData();
    if (!copy) return nullptr;
    if (copyProperties) {
        QXBase::copyProperties(this, copy, true);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}

// ---------------------------------------------------------------- playing

TrackEntry* QXSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track) {
    // Undoes the direction left by playAnimationReverse: -1 becomes 1. A scale of 0 stays 0, so a
    // node stopped by pauseAllAnimation stays paused. The scale belongs to the node, so the other
    // tracks turn forward too.
    if (getTimeScale() < 0) setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

TrackEntry* QXSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay) {
    return SkeletonAnimation::addAnimation(track, name, loop, delay);
}

// Starts the animation normally, moves its time to the end and lets a negative time scale count it
// down. The scale of -1 replaces any earlier speed and applies to every track of the node.
TrackEntry* QXSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop, int track) {
    TrackEntry* entry = playAnimation(name, loop, track);
    if (!entry) return nullptr;
    float duration = entry->getEndTime();
    // A loop starts 10000 passes in, so that there is time to count down through. With a duration
    // of 2 s a loop starts at 19999.99 and a single pass at 1.99. The 0.01 keeps the start just
    // short of the end of a pass.
    entry->setTime((loop ? duration * 10000 : duration) - 0.01f);
    setTimeScale(-1);
    return entry;
}

void QXSkeletonAnimation::stopAnimation(int track) { clearTrack(track); }

void QXSkeletonAnimation::stopAllAnimation() { clearTracks(); }

bool QXSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    TrackEntry* entry = getCurrent(track);
    // An empty track counts as completed, so waiting code does not hang on a track that was
    // cleared. The loop flag is not looked at.
    if (!entry || !entry->getAnimation()) return true;
    return entry->getTime() >= entry->getAnimation()->getDuration();
}

const Animation* QXSkeletonAnimation::getAnimation(const std::string& name) const { return findAnimation(name); }

const EventData* QXSkeletonAnimation::getEvent(const std::string& name) const {
    const SkeletonData* data = getSkeletonData();
    if (!data) return nullptr;
    const EventData* event = data->findEvent(name);
    // Only a name missing from existing data is reported. A node without data returns null
    // silently.
    if (!event) reportMissingAsset("event", name, data->getFileName());
    return event;
}

// Returns the time of the first match, in timeline order and then in event order, or -1 for an
// unknown animation or no match. A null stringValue accepts any string, while an empty one accepts
// only events whose string is empty.
float QXSkeletonAnimation::getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                                 const char* stringValue, int timelineIndex) const {
    const Animation* animation = findAnimation(animationName);
    if (!animation) return -1;
    const auto& timelines = animation->getTimelines();
    for (size_t i = 0; i < timelines.size(); ++i) {
        // The index counts all timelines of the animation, not just those with events. Choosing
        // one of another kind finds nothing and gives -1; a negative index searches them all.
        if (timelineIndex >= 0 && i != static_cast<size_t>(timelineIndex)) continue;
        const auto* events = dynamic_cast<const EventTimeline*>(timelines[i].get());
        if (!events) continue;
        for (const skeleton::Event& e : events->getEvents()) {
            if (!e.data || e.data->name != eventName) continue;
            if (stringValue && e.stringValue != stringValue) continue;
            return e.time;
        }
    }
    return -1;
}

// Asks the track itself, so the answer is empty once nothing is current. getAnimationName differs:
// it gives the last animation noted as started on the track, even after that has ended or been
// cleared.
std::string QXSkeletonAnimation::getPlayingAnimationName(int track) const {
    TrackEntry* entry = getCurrent(track);
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : std::string();
}

std::string QXSkeletonAnimation::getAnimationName(int track) const {
    auto it = _startedAnimationNames.find(track);
    return it == _startedAnimationNames.end() ? std::string() : it->second;
}

bool QXSkeletonAnimation::isAnimationLoop(int track) const {
    TrackEntry* entry = getCurrent(track);
    return entry && entry->getLoop();
}

void QXSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration) {
    setMix(from, to, duration);
}

// Sets the mix for each ordered pair, because from A to B and from B to A are separate settings.
// Three different names give 6 calls. Equal names are skipped.
void QXSkeletonAnimation::setAnimationMix(const std::vector<std::string>& names, float duration) {
    for (const std::string& from : names)
        for (const std::string& to : names)
            if (from != to) setMix(from, to, duration);
}

void QXSkeletonAnimation::pauseAnimation(TrackEntry* entry) {
    // Stops this entry alone; the node's scale and the other tracks go on. The earlier speed is
    // not remembered, so resumeAnimation has to be given it. Only null is checked: the entry must
    // still belong to a track.
    if (entry) entry->setTimeScale(0);
}

void QXSkeletonAnimation::seekAnimation(TrackEntry* entry, float time) {
    if (entry) entry->setTime(time);
}

void QXSkeletonAnimation::resumeAnimation(TrackEntry* entry, float timeScale) {
    if (entry) entry->setTimeScale(timeScale);
}

// Uses the node's scale, so the entries keep their own. Resuming needs the wanted value passed in,
// including a negative one to carry on a reverse play.
void QXSkeletonAnimation::pauseAllAnimation() { setTimeScale(0); }

void QXSkeletonAnimation::resumeAllAnimation(float timeScale) { setTimeScale(timeScale); }

// ---------------------------------------------------------------- bones

Vec2 QXSkeletonAnimation::getBoneWorldPosition(const std::string& boneName) const {
    Bone* bone = findBone(boneName);
    Bone* root = getSkeleton() ? getSkeleton()->getRootBone() : nullptr;
    if (!bone || !root) return convertToWorldSpace(Vec2::ZERO);
    return convertToWorldSpace(
        Vec2(root->getWorldX() + bone->getWorldX(), root->getWorldY() + bone->getWorldY()));
}

// Gives the offset that, passed to bindNodeToBone, leaves the node where it is now. Both points
// are taken into this node's space first: a node at (30, 50) there and a bone at (10, 20) give
// (20, 30). The node must not be null. Without a parent its position is taken as a world position.
Vec2 QXSkeletonAnimation::getBoneOffsetOf(const Node* node, const std::string& boneName) const {
    const Node* parent = node->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return convertToNodeSpace(world) - convertToNodeSpace(getBoneWorldPosition(boneName));
}

// Appends without looking for an earlier binding of the same node. With two of them both run each
// frame and the later one has the last word, while removeBindNode takes off only the first it
// finds. Returns false, binding nothing, when the node or the bone is null.
bool QXSkeletonAnimation::addBinding(Node* node, Bone* bone, Slot* slot, const Vec2& offset, bool followRotation,
                                     float rotationOffset, bool followScale, float scaleFactor) {
    if (!node || !bone) return false;
    Binding b;
    b.node.reset(node);
    b.root = getSkeleton()->getRootBone();
    b.bone = bone;
    b.slot = slot;
    b.offset = offset;
    b.followRotation = followRotation;
    b.rotationOffset = rotationOffset;
    b.followScale = followScale;
    b.scaleFactor = scaleFactor;
    _bindings.push_back(std::move(b));
    return true;
}

bool QXSkeletonAnimation::bindNodeToBone(Node* node, const std::string& boneName, const Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    return addBinding(node, findBone(boneName), nullptr, offset, followRotation, rotationOffset, followScale,
                      scaleFactor);
}

bool QXSkeletonAnimation::bindNodeToSlotAttachment(Node* node, const std::string& slotName, const Vec2& offset,
                                                   bool followRotation, float rotationOffset, bool followScale,
                                                   float scaleFactor) {
    // The slot is kept with the binding so that the position follows whatever attachment it shows
    // at the time. Rotation and scale still come from the slot's bone.
    Slot* slot = findSlot(slotName);
    return slot && addBinding(node, &slot->getBone(), slot, offset, followRotation, rotationOffset, followScale,
                              scaleFactor);
}

void QXSkeletonAnimation::removeBindNode(Node* node) {
    for (auto it = _bindings.begin(); it != _bindings.end(); ++it) {
        if (it->node.get() == node) {
            _bindings.erase(it);
            return;
        }
    }
}

void QXSkeletonAnimation::followBones() {
    if (_bindings.empty()) return;
    // Sums of the rotations and products of the scales of this node and its ancestors.
    const float ownRotation = QXUtilsHelpers::getNodeToWorldRotation(this);
    const Vec2 ownScale = QXUtilsHelpers::getNodeToWorldScale(this);
    for (const Binding& b : _bindings) {
        Node* node = b.node.get();
        Node* parent = node->getParent();
        // A bound node that is not in a parent yet is skipped but stays bound, and starts to
        // follow once it is added somewhere.
        if (!parent) continue;
        const float rootX = b.root ? b.root->getWorldX() : 0, rootY = b.root ? b.root->getWorldY() : 0;
        Vec2 local = b.slot ? slotPosition(*b.slot) : Vec2(rootX + b.bone->getWorldX(), rootY + b.bone->getWorldY());
        // Added in skeleton space, so the offset scales and turns with this node but not with the
        // bone.
        local += b.offset;
        // Goes through world space because the bound node may hang anywhere in the scene, not just
        // under this node.
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (b.followRotation) {
            float rootRotation = b.root ? b.root->getWorldRotationX() : 0;
            // Bone angles count the opposite way to node angles, hence the minus signs. This
            // node's world rotation is added and that of the bound node's parent taken off, so for
            // a direct child the two cancel: a bone at 30 with a root at 0 and no rotation offset
            // gives -30.
            node->setRotation(b.rotationOffset - b.bone->getWorldRotationX() - rootRotation + ownRotation -
                              QXUtilsHelpers::getNodeToWorldRotation(parent));
        }
        if (!b.followScale) continue;
        // A parent chain scaled to nothing has no scale to follow.
        const Vec2 theirs = QXUtilsHelpers::getNodeToWorldScale(parent);
        if (theirs.x != 0 && theirs.y != 0) {
            float rootScaleX = b.root ? b.root->getWorldScaleX() : 1, rootScaleY = b.root ? b.root->getWorldScaleY() : 1;
            // Dividing by the parent chain's scale removes what the bound node inherits anyway.
            // For a direct child the ratio is 1, so a bone scaled to 2 with a factor of 0.5 and a
            // root at 1 gives 1.
            node->setScale(b.bone->getWorldScaleX() * rootScaleX * ownScale.x / theirs.x * b.scaleFactor,
                           b.bone->getWorldScaleY() * rootScaleY * ownScale.y / theirs.y * b.scaleFactor);
        }
    }
}

// ---------------------------------------------------------------- slots

void QXSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity) {
    // Does not end a running fade on the slot: the next step goes on from the alpha set here. Call
    // stopSlotFadeTo first to make the value stay.
    if (Slot* slot = findSlot(slotName)) slot->getColor().a = opacity / 255.0f;
}

uint8_t QXSkeletonAnimation::getSlotOpacity(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    if (!slot) return 255;
    float value = slot->getColor().a * 255.0f;
    // Clamped because the stored alpha is a float that may lie outside 0 to 1. The fraction is
    // dropped: 0.5 gives 127.5 and so 127. An unknown slot reads as fully opaque.
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void QXSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity) {
    Slot* slot = findSlot(slotName);
    if (!slot) return;
    // At most one fade per slot. A second one would add its own change in each frame and pull
    // against the first.
    stopSlotFadeTo(slotName);
    const float target = opacity / 255.0f;
    // Change of alpha per second: from 1 down to opacity 51 (0.2) in 2 s is -0.4. A duration of
    // zero or less, or an alpha already at the target, gives 0 and is settled at once. A fade with
    // a change of 0 must not be queued, as it has no direction for stepSlotFades to test.
    const float change = duration > 0 ? (target - slot->getColor().a) / duration : 0;
    if (change == 0) {
        slot->getColor().a = target;
        return;
    }
    _slotFades.push_back({slot, change, target});
}

void QXSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    // An unknown name gives null, which matches no fade, since slotFadeTo queues none without a
    // slot. The alpha stays where the fade had brought it.
    Slot* slot = findSlot(slotName);
    for (auto it = _slotFades.begin(); it != _slotFades.end();) {
        if (it->slot == slot) it = _slotFades.erase(it);
        else ++it;
    }
}

void QXSkeletonAnimation::clearSlotFadeTo() { _slotFades.clear(); }

void QXSkeletonAnimation::stepSlotFades(float dt) {
    for (auto it = _slotFades.begin(); it != _slotFades.end();) {
        float& alpha = it->slot->getColor().a;
        alpha += it->alphaPerSecond * dt;
        // The sign of the change says from which side the target is reached. A step that
        // overshoots is put exactly on the target below and the fade removed.
        bool reached = it->alphaPerSecond > 0 ? alpha >= it->targetAlpha : alpha <= it->targetAlpha;
        if (reached) {
            alpha = it->targetAlpha;
            it = _slotFades.erase(it);
        } else {
            ++it;
        }
    }
}

Vec2 QXSkeletonAnimation::getSlotPosition(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    return slot ? slotPosition(*slot) : Vec2::ZERO;
}

// The centre of what the slot shows, in skeleton space. A region attachment's own x and y are
// carried along by the bone, a mesh is measured from its vertices in the current pose, and
// anything else, including an empty slot, falls back to the bone's position.
Vec2 QXSkeletonAnimation::slotPosition(const Slot& slot) {
    const Attachment* attachment = slot.getAttachment();
    if (const RegionAttachment* region = asRegion(attachment)) {
        float x = 0, y = 0;
        slot.getBone().localToWorld(region->getX(), region->getY(), x, y);
        return Vec2(x, y);
    }
    if (attachment && attachment->getType() == AttachmentType::Mesh) {
        const auto* mesh = static_cast<const MeshAttachment*>(attachment);
        std::vector<float> world(static_cast<size_t>(mesh->getWorldVerticesLength()));
        if (!world.empty()) {
            mesh->computeWorldVertices(slot, world.data());
            float minX = world[0], maxX = world[0], minY = world[1], maxY = world[1];
            // World vertices are stored as x, y pairs. The result is the middle of their bounding
            // box, not their average: x from 10 to 30 and y from 0 to 40 give (20, 20), however
            // the vertices are spread.
            for (size_t i = 0; i + 1 < world.size(); i += 2) {
                minX = std::min(minX, world[i]);
                maxX = std::max(maxX, world[i]);
                minY = std::min(minY, world[i + 1]);
                maxY = std::max(maxY, world[i + 1]);
            }
            return Vec2((minX + maxX) / 2, (minY + maxY) / 2);
        }
    }
    return Vec2(slot.getBone().getWorldX(), slot.getBone().getWorldY());
}

Vec2 QXSkeletonAnimation::getSlotWorldPosition(const std::string& slotName) const {
    return convertToWorldSpace(getSlotPosition(slotName));
}

// Gives the bone's origin as a fraction of the attachment's scaled size, for a node that is to
// turn about the same point. Anything but a region attachment, or one without an extent, gives the
// centre, which also avoids dividing by zero.
Vec2 QXSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    const RegionAttachment* region = slot ? asRegion(slot->getAttachment()) : nullptr;
    if (!region) return Vec2(0.5f, 0.5f);
    const float w = region->getWidth() * region->getScaleX(), h = region->getHeight() * region->getScaleY();
    if (w == 0 || h == 0) return Vec2(0.5f, 0.5f);
    // The bone's origin seen from the attachment's centre, in the attachment's unturned frame.
    const float radians = degreesToRadians(region->getRotation());
    const float c = std::cos(radians), s = std::sin(radians);
    const float dx = -region->getX(), dy = -region->getY();
    // Turns the vector back by the attachment's rotation before dividing. With x 10, y 0, size 40
    // x 20 and no rotation, the result is (0.25, 0.5). With a rotation of 90 it is (0.5, 1).
    return Vec2(0.5f + (dx * c + dy * s) / w, 0.5f + (-dx * s + dy * c) / h);
}

// Each output pointer may be null. On false nothing is written. The size is the attachment's
// unscaled one, with the scale given separately, and the position is in skeleton space.
bool QXSkeletonAnimation::getSlotInfo(const std::string& slotName, Vec2* position, Size* size, float* rotation,
                                      Vec2* scale) const {
    Slot* slot = findSlot(slotName);
    const RegionAttachment* region = slot ? asRegion(slot->getAttachment()) : nullptr;
    if (!region) return false;
    const Bone& bone = slot->getBone();
    if (position) *position = getSlotPosition(slotName);
    if (size) *size = Size(region->getWidth(), region->getHeight());
    // Negated to turn the skeleton's angle into a node's rotation, as in followBones.
    if (rotation) *rotation = -(bone.getWorldRotationX() + region->getRotation());
    if (scale) *scale = Vec2(region->getScaleX() * bone.getWorldScaleX(), region->getScaleY() * bone.getWorldScaleY());
    return true;
}

// The attachment the slot's setup data names, whatever the slot shows at the moment. Null when the
// setup leaves the slot empty.
const Attachment* QXSkeletonAnimation::setupAttachment(const Slot& slot) const {
    const std::string& name = slot.getData().attachmentName;
    if (name.empty() || !getSkeleton()) return nullptr;
    return getSkeleton()->getAttachment(slot.getData().index, name);
}

std::vector<std::unique_ptr<QXSkeletonAnimation::SlotReplacement>>::iterator QXSkeletonAnimation::shownReplacement(
    const Slot* slot) {
    for (auto it = _slotReplacements.begin(); it != _slotReplacements.end(); ++it)
        if ((*it)->slot == slot && (*it)->attachment.get() == slot->getAttachment()) return it;
    return _slotReplacements.end();
}

void QXSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imageFile,
                                         const std::string& pixelFormat, bool flipped) {
    // Checked before loading, so an unknown slot does not bring a picture into the texture cache.
    if (!findSlot(slotName)) return;
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    if (!texture) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotTexture: picture cannot be loaded: %s", imageFile.c_str());
        return;
    }
    replaceSlotTexture(slotName, imageFile, texture, nullptr, pixelFormat, flipped);
}

void QXSkeletonAnimation::setSlotTexture(const std::string& slotName, Texture2D* texture,
                                         const std::string& pixelFormat, bool flipped) {
    if (!texture || !findSlot(slotName)) return;
    // The page takes the key as its name, the same key the loader of the lent texture is made with
    // in replaceSlotTexture.
    replaceSlotTexture(slotName, kSlotTextureKey, texture, texture, pixelFormat, flipped);
}

void QXSkeletonAnimation::replaceSlotTexture(const std::string& slotName, const std::string& pageName,
                                             Texture2D* texture, Texture2D* lent, const std::string& pixelFormat,
                                             bool flipped) {
    Slot* slot = findSlot(slotName);
    if (!slot) return;
    // The placement comes from a region attachment only (other kinds have no such geometry),
    // and is copied now: the slot's current attachment may be a replacement disposed below.
    const RegionAttachment* reference = asRegion(setupAttachment(*slot));
    // The setup attachment comes first, so a slot emptied by clearSlotTexture can still take a
    // picture. The current one serves slots whose setup names no region attachment.
    if (!reference) reference = asRegion(slot->getAttachment());
    if (!reference) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotTexture: slot %s has no region attachment to take the place of",
                  slotName.c_str());
        return;
    }
    const Geometry g{reference->getX(),        reference->getY(),     reference->getScaleX(), reference->getScaleY(),
                     reference->getRotation(), reference->getWidth(), reference->getHeight()};

    // A one-page, one-region atlas of the whole picture.
    const float w = texture->getContentSize().width, h = texture->getContentSize().height;
    std::string text;
    text.reserve(pageName.size() + pixelFormat.size() + 256);
    text += "\n";
    text += pageName;
    text += "\nformat: ";
    text += pixelFormat;
    text += "\nfilter: Linear,Linear\nrepeat: none\n";
    text += kReplacementName;
    text += "\n  rotate: false\n  xy: 0, 0\n";
    text += stringFormat("  size: %f, %f\n", w, h);
    // Flipping changes only the original height and the vertical offset, both to minus the height:
    // a 64 x 32 picture gets orig 64, -32 and offset 0, -32. The pixel rectangle stays as it is.
    if (flipped) text += stringFormat("  orig: %f, %f\n  offset: 0, %f\n  index: -1\n", w, -h, -h);
    else text += stringFormat("  orig: %f, %f\n  offset: 0, 0\n  index: -1\n", w, h);

    auto replacement = std::make_unique<SlotReplacement>();
    replacement->slot = slot;
    AtlasTextureLoader* pages = TextureCacheAtlasLoader::getShared();
    // A lent texture gets a loader of its own, kept in the replacement for as long as the atlas.
    // Pictures from files go through the shared loader.
    if (lent) {
        replacement->pageLoader = std::make_unique<TextureCacheAtlasLoader>(kSlotTextureKey, lent);
        pages = replacement->pageLoader.get();
    }
    replacement->atlas = Atlas::createFromText(text, "", pages);
    if (!replacement->atlas) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotTexture: atlas of %s cannot be made", pageName.c_str());
        return;
    }
    replacement->loader = std::make_unique<AtlasAttachmentLoader>(*replacement->atlas);
    replacement->attachment = replacement->loader->newRegionAttachment(nullptr, kReplacementName, kReplacementName);
    if (!replacement->attachment) return;
    RegionAttachment& attachment = *replacement->attachment;
    attachment.setX(g.x);
    attachment.setY(g.y);
    attachment.setScaleX(g.scaleX);
    attachment.setScaleY(g.scaleY);
    attachment.setRotation(g.rotation);
    // The size is the reference's, not the picture's, so a 64 x 64 picture in a 100 x 50 place is
    // stretched to 100 x 50.
    attachment.setWidth(g.width);
    attachment.setHeight(g.height);
    // Comes after all the setters, because the corner offsets are worked out from the values they
    // set.
    attachment.updateOffset();

    // The replacement shown so far goes once the new one is in place.
    auto previous = shownReplacement(slot);
    slot->setAttachment(replacement->attachment.get());
    if (previous != _slotReplacements.end()) _slotReplacements.erase(previous);
    _slotReplacements.push_back(std::move(replacement));
}

void QXSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return;
    auto shown = shownReplacement(slot);
    // Empties the slot without putting the setup attachment back. The search above has to run
    // first, while the slot still points at the replacement, and the erase last, once nothing
    // points at it.
    slot->setAttachment(nullptr);
    if (shown != _slotReplacements.end()) _slotReplacements.erase(shown);
}

// Writes pixels into the region's rectangle on the atlas page itself, so whatever else draws from
// that texture changes too. A null image blanks the rectangle. The named attachment is preferred,
// then the one shown, then the one from the setup. False means that nothing was written.
bool QXSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   Image* image) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    const Attachment* attachment = nullptr;
    if (attachmentName && *attachmentName) attachment = getSkeleton()->getAttachment(slot->getData().index, attachmentName);
    if (!attachment) attachment = slot->getAttachment();
    if (!attachment) attachment = setupAttachment(*slot);
    const AtlasRegion* region = regionOf(attachment);
    if (!region || !region->page) return false;
    // A rotated region covers height x width pixels turned on the page, and a page of another
    // format was meant to hold other bytes: the RGBA rectangle would land wrong in either.
    if (region->rotate) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotAttachmentTexture: region %s is rotated on its page",
                  region->name.c_str());
        return false;
    }
    if (region->page->format != AtlasFormat::RGBA8888) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotAttachmentTexture: page %s is not RGBA8888",
                  region->page->name.c_str());
        return false;
    }
    Texture2D* texture = TextureCacheAtlasLoader::getPageTexture(*region->page);
    if (!texture) return false;
    // Texture coordinates are fractions of the page: u 0.25 on a page 1024 wide is pixel 256.
    // Rounding matters because a product of 255.99 cut to an integer would shift the picture by
    // one pixel.
    const int x = static_cast<int>(std::lround(texture->getPixelsWide() * region->u));
    const int y = static_cast<int>(std::lround(texture->getPixelsHigh() * region->v));
    const int w = region->width, h = region->height;
    if (w <= 0 || h <= 0) return false;

    std::vector<uint8_t> pixels;
    const uint8_t* data = nullptr;
    if (image) {
        // No scaling is done: a picture of another size would be read with the wrong row length.
        if (image->getWidth() != w || image->getHeight() != h) {
            logFormat(LogPriority::Debug, kLogTag, "setSlotAttachmentTexture: image is %d x %d, region %s is %d x %d",
                      image->getWidth(), image->getHeight(), region->name.c_str(), w, h);
            return false;
        }
        data = image->getData();
        if (texture->hasPremultipliedAlpha() && !image->hasPremultipliedAlpha()) {
            // Works on a copy, so the caller's image keeps its own pixels and can be used again.
            pixels.assign(data, data + image->getDataLen());
            premultiplyPixels(pixels.data(), static_cast<size_t>(w) * static_cast<size_t>(h));
            data = pixels.data();
        }
    } else {
        // Four zero bytes per pixel: fully transparent, with or without premultiplied alpha.
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        data = pixels.data();
    }
    bool written = texture->updateWithData(data, x, y, w, h);
    // Leaves no texture bound to the 2D target after the upload.
    glBindTexture(GL_TEXTURE_2D, 0);
    return written;
}

bool QXSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   const std::string& imageFile) {
    RefPtr<Image> image;
    image.reset(new Image());
    image->release();  // the RefPtr holds the only reference
    if (!image->initWithImageFile(imageFile)) {
        logFormat(LogPriority::Debug, kLogTag, "setSlotAttachmentTexture: picture cannot be loaded: %s",
                  imageFile.c_str());
        return false;
    }
    return setSlotAttachmentTexture(slotName, attachmentName, image.get());
}

// ---------------------------------------------------------------- files and touch

void QXSkeletonAnimation::setTouchAbleSize(const Size& size) {
    const Vec2& anchor = getAnchorPoint();
    // The rectangle is placed so that the anchor falls on the node's origin: 100 x 60 with an
    // anchor of (0.5, 0.5) gives (-50, -30, 100, 60). The anchor is read now, so call this again
    // after changing it.
    setCustomizeTouchRect(Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}
