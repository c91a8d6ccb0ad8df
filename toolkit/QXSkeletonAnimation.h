#pragma once
// The toolkit's skeleton node: the engine skeleton node joined with the touch mix-in, made from
// shared cached skeleton data (QXSkeletonDataCache), with name-based play helpers, nodes that
// follow bones, slot picture replacement and writing into atlas regions.
//
// Per frame (update): the engine node's update (tracks advanced, animation applied, world
// transforms, listeners), then every bound node follows its bone, then the slot fades step. The
// node retains itself for the whole update, so a listener may remove it.
//
// Bound nodes are retained by their binding (a node released while bound stays alive until it
// is unbound or the skeleton goes) and only followed while they have a parent.
//
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/QXBase.h"

namespace engine {
class Image;
class Texture2D;
namespace skeleton {
class Animation;
class AttachmentLoader;
class Atlas;
class RegionAttachment;
class TextureCacheAtlasLoader;
struct EventData;
}  // namespace skeleton
}  // namespace engine

class QXSkeletonData;

class QXSkeletonAnimation : public engine::SkeletonAnimation, public QXBase {
public:
    // Page key under which setSlotTexture (texture) lends its texture to the atlas it builds.
    static constexpr const char* kSlotTextureKey = "_slotTextureKey_";
    // Name and path of the attachments setSlotTexture makes.
    static constexpr const char* kReplacementName = "qxattachment";

    // ---- creation (each returns an autoreleased node)
    // Over shared cached data (one reference taken); the node does not own it.
    static QXSkeletonAnimation* createWithData(QXSkeletonData* data);
    // createWithData of QXSkeletonDataCache::addSkeletonData (json, atlas); null when the data
    // cannot be built. The scale is not used and the file names are not stored.
    static QXSkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                               float scale = 1);
    // The same with baseName + ".json" and baseName + ".atlas".
    static QXSkeletonAnimation* createWithFile(const std::string& baseName, float scale = 1);
    // Over raw data that keepAlive (retained, may be null) keeps alive; used by the clones.
    static QXSkeletonAnimation* createWithData(const engine::skeleton::SkeletonData* data, engine::Ref* keepAlive);

    QXSkeletonAnimation();
    ~QXSkeletonAnimation() override;
    bool initWithData(QXSkeletonData* data);

    int getQXInstanceTypeHint() const override { return QXInstanceTypeSkeleton; }

    // ---- engine node overrides
    // The engine's handling (listeners), then, for a start, the animation now current on the
    // track is remembered as the one last started there.
    void onAnimationStateEvent(int trackIndex, engine::skeleton::EventType type, const engine::skeleton::Event* event,
                               int loopCount) override;
    void onEnter() override;
    void onExit() override;
    // With no rotation the engine's box; otherwise getContentRectInNode through the node-to-parent
    // transform.
    engine::Rect getBoundingBox() const override;
    void update(float dt) override;

    // ---- mix-in overrides
    // Skeleton images take no part in the toolkit's texture loading or pressed-image suffixes.
    void loadSpriteTexture(bool async) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override {}
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override {}
    // The size of getBoundingBox.
    engine::Size getContentScaleSize() override;
    // getBoundingBox in world space.
    engine::Rect getContentRectInWorld() override;
    // The skeleton's bounds in the node's own space.
    engine::Rect getContentRectInNode() override;
    // The custom touch rectangle when one is on, else getContentRectInNode.
    bool containsTouchLocation(engine::Touch* touch) override;
    // From the shared data (file names copied), else (owning its data) from the files, else over
    // the same raw data; then the mix-in's properties (copyProperties with copyCallbacks),
    // opacity and colour, and the children (cloneSubNodes with both flags). Null on failure.
    QXSkeletonAnimation* clone(bool copyCallbacks, bool cloneOtherChildren) override;
    // Over the same raw data (kept alive), with both file names; with copyProperties also the
    // mix-in's properties, opacity and colour. No children.
    virtual QXSkeletonAnimation* cloneWithSkeletonData(bool copyProperties);

    // ---- playing (tracks from 0)
    // A negative node time scale is made positive first. Null, track unchanged, when there is no
    // such animation.
    engine::skeleton::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    // Queued after the track's current entry (delay as AnimationState::addAnimation).
    engine::skeleton::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0, float delay = 0);
    // Plays from the end backwards: the node's time scale becomes -1.
    engine::skeleton::TrackEntry* playAnimationReverse(const std::string& name, bool loop, int track = 0);
    // The pose stays where it is.
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    // True when the track has no entry or no animation, or its time has reached the animation's
    // duration (for a looping entry: after its first pass).
    bool isSkeletonAniCompleted(int track = 0) const;
    const engine::skeleton::Animation* getAnimation(const std::string& name) const;
    const engine::skeleton::EventData* getEvent(const std::string& name) const;
    // Time of the first key of the event (with that string value, when one is given) in the
    // animation's event timelines (only the timeline at timelineIndex when it is 0 or more);
    // -1 when there is none.
    float getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                const char* stringValue = nullptr, int timelineIndex = -1) const;
    // The name of the animation current on the track, and of the one last started there; empty
    // when none.
    std::string getPlayingAnimationName(int track = 0) const;
    std::string getAnimationName(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    // One pair, or every ordered pair of distinct names of the list.
    void setAnimationMix(const std::string& from, const std::string& to, float duration);
    void setAnimationMix(const std::vector<std::string>& names, float duration);
    // Entry time scale 0; entry time; entry time scale.
    void pauseAnimation(engine::skeleton::TrackEntry* entry);
    void seekAnimation(engine::skeleton::TrackEntry* entry, float time);
    void resumeAnimation(engine::skeleton::TrackEntry* entry, float timeScale = 1);
    // Node time scale 0, and back to the given one.
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1);

    // ---- bones
    // (root world + bone world) in the node's space, converted to world space. An unknown bone
    // gives the node's origin in world space.
    engine::Vec2 getBoneWorldPosition(const std::string& boneName) const;
    // The offset that binds a node to the bone where the node is now: the node's world position
    // minus the bone's, in this node's space (where a binding's offset lies), so the node keeps its
    // place however the skeleton and its parents are scaled.
    engine::Vec2 getBoneOffsetOf(const engine::Node* node, const std::string& boneName) const;
    // False when there is no such bone. Otherwise, every frame, while the node has a parent, it is
    // placed at (root world + bone world + offset) of this node's space, in its parent's space;
    // with followRotation its rotation becomes rotationOffset - bone world rotation - root world
    // rotation + the rotations of this node and its ancestors - those of its parent and the
    // parent's ancestors; with followScale each scale becomes bone world scale x root world scale
    // x this node's chain of scales / its parent's chain x scaleFactor. A node may be bound more
    // than once.
    bool bindNodeToBone(engine::Node* node, const std::string& boneName, const engine::Vec2& offset = engine::Vec2::ZERO,
                        bool followRotation = false, float rotationOffset = 0, bool followScale = false,
                        float scaleFactor = 1);
    // The same following the slot's current attachment (getSlotPosition) instead of the bone's
    // origin; false when there is no such slot.
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName,
                                  const engine::Vec2& offset = engine::Vec2::ZERO, bool followRotation = false,
                                  float rotationOffset = 0, bool followScale = false, float scaleFactor = 1);
    // Removes the node's first binding; the node stays where it is.
    void removeBindNode(engine::Node* node);

    // ---- slots
    // Alpha = opacity / 255; nothing for an unknown slot.
    void setSlotOpacity(const std::string& slotName, uint8_t opacity);
    // Alpha x 255 truncated; 255 for an unknown slot.
    uint8_t getSlotOpacity(const std::string& slotName) const;
    // Fades the slot's alpha to opacity / 255 over duration seconds (at once for 0 or less),
    // replacing a fade of that slot in progress.
    void slotFadeTo(const std::string& slotName, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    // Stops the slot's fade (or every fade) where it is.
    void stopSlotFadeTo(const std::string& slotName);
    void clearSlotFadeTo();
    // Geometry of the slot's current attachment in the node's space: its centre (the bone's
    // origin for a slot without a region attachment; zero for an unknown slot), that in world
    // space, and where the bone's origin lies in the attachment's rectangle (0..1, like an anchor
    // point; (0.5, 0.5) without a region attachment).
    engine::Vec2 getSlotPosition(const std::string& slotName) const;
    engine::Vec2 getSlotWorldPosition(const std::string& slotName) const;
    engine::Vec2 getSlotAnchorPoint(const std::string& slotName) const;
    // A region attachment's centre, size, rotation (degrees clockwise, as nodes turn) and world
    // scale; false when the slot shows no region attachment.
    bool getSlotInfo(const std::string& slotName, engine::Vec2* position, engine::Size* size, float* rotation,
                     engine::Vec2* scale) const;

    // Shows the whole image file in the slot, placed, turned and sized like the slot's setup
    // region attachment (else its current region attachment); nothing when it has neither or
    // the picture cannot be loaded. A replacement shown before is disposed.
    void setSlotTexture(const std::string& slotName, const std::string& imageFile,
                        const std::string& pixelFormat = "RGBA8888", bool flipped = false);
    // The same with a texture that need not be in the texture cache.
    void setSlotTexture(const std::string& slotName, engine::Texture2D* texture,
                        const std::string& pixelFormat = "RGBA8888", bool flipped = false);
    // Writes the image (RGBA, exactly the region's size) into the attachment's region of its
    // atlas page texture, or transparent pixels without an image. The attachment: the named one
    // (attachmentName may be null), else the slot's current one, else its setup one. Every
    // skeleton sharing the page shows the change. False, nothing written, when there is no such
    // slot or attachment, the attachment has no region, the region is stored rotated, the page
    // is not RGBA8888 or the image does not fit.
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName, engine::Image* image);
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                  const std::string& imageFile);
    // Disposes the slot's replacement (when it shows one) and leaves the slot empty.
    void clearSlotTexture(const std::string& slotName);

    // ---- files and touch
    const std::string& getSkeletonDataFile() const { return _skeletonDataFile; }
    const std::string& getAtlasFile() const { return _atlasFile; }
    void setSkeletonDataFile(const std::string& file) { _skeletonDataFile = file; }
    void setAtlasFile(const std::string& file) { _atlasFile = file; }
    // Custom touch rectangle (-w x anchor x, -h x anchor y, w, h) in node space.
    void setTouchAbleSize(const engine::Size& size);

    bool isOwnsSkeletonData() const { return _ownsSkeletonData; }
    QXSkeletonData* getSharedSkeletonData() const { return _sharedData; }

private:
    struct Binding {
        engine::RefPtr<engine::Node> node;
        engine::skeleton::Bone* root = nullptr;
        engine::skeleton::Bone* bone = nullptr;
        engine::skeleton::Slot* slot = nullptr;  // slot bindings only
        engine::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0;
        bool followScale = false;
        float scaleFactor = 1;
    };
    struct SlotFade {
        engine::skeleton::Slot* slot;
        float alphaPerSecond;
        float targetAlpha;
    };
    struct SlotReplacement;
    struct Geometry;

    bool addBinding(engine::Node* node, engine::skeleton::Bone* bone, engine::skeleton::Slot* slot,
                    const engine::Vec2& offset, bool followRotation, float rotationOffset, bool followScale,
                    float scaleFactor);
    void followBones();
    // getSlotPosition of a slot already found.
    static engine::Vec2 slotPosition(const engine::skeleton::Slot& slot);
    void stepSlotFades(float dt);
    void replaceSlotTexture(const std::string& slotName, const std::string& pageName, engine::Texture2D* texture,
                            engine::Texture2D* lent, const std::string& pixelFormat, bool flipped);
    // The replacement the slot shows, or end().
    std::vector<std::unique_ptr<SlotReplacement>>::iterator shownReplacement(const engine::skeleton::Slot* slot);
    const engine::skeleton::Attachment* setupAttachment(const engine::skeleton::Slot& slot) const;
    QXSkeletonAnimation* copyOverRawData() const;

    std::string _skeletonDataFile;
    std::string _atlasFile;
    bool _ownsSkeletonData = true;
    QXSkeletonData* _sharedData = nullptr;  // its reference is held by the engine node's data owner
    std::vector<std::unique_ptr<SlotReplacement>> _slotReplacements;
    std::vector<Binding> _bindings;
    std::vector<SlotFade> _slotFades;
    std::map<int, std::string> _startedAnimationNames;
};
