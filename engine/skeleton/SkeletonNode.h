#pragma once
// The skeleton node: one posed Skeleton with its AnimationState, drawn in the scene graph.
//
// Frame order (see Node.h): the scheduler runs the action manager first, then node updates; this
// node's update advances the tracks by dt times the node's time scale, applies them to the
// skeleton, then computes the world transforms. Subclasses that move nodes with bones do it after
// calling this update, so bound nodes see this frame's pose. Listeners run inside the update
// (after the state has changed, see AnimationState.h) while the node retains itself, so a
// listener may remove or release the node.
//
// Skeleton space is the node's own space: the skeleton's origin is the node's (0, 0).
//
// Drawing: every region and mesh attachment in draw order, as triangles, one TrianglesCommand
// per run of attachments with the same texture and blend function (so a skeleton whose images
// share one atlas page draws in one call). Vertex colour = node's displayed colour x skeleton
// colour x slot colour x attachment colour, alpha = displayed opacity x the same alphas;
// premultiplied into the colour when the page texture is premultiplied. Slot blend modes map to
// GL blend functions (blendFuncFor).
//
// Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Texture2D;

class SkeletonAnimation : public Node {
public:
    using StartListener = std::function<void(int trackIndex)>;
    using InterruptListener = std::function<void(int trackIndex)>;
    using EndListener = std::function<void(int trackIndex)>;
    using DisposeListener = std::function<void(int trackIndex)>;
    // loopCount: passes completed so far, from 1.
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const skeleton::Event* event)>;

    // Reads the atlas (pages from the texture cache) and the skeleton file; the node owns both.
    // Null, logged, when either cannot be read.
    static SkeletonAnimation* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                             float scale = 1);
    // Over data the caller keeps alive. keepAlive, when given, is retained for as long as the node
    // (and its clones) use the data: the object that owns the data.
    static SkeletonAnimation* createWithData(const skeleton::SkeletonData* data, Ref* keepAlive = nullptr);

    SkeletonAnimation();
    ~SkeletonAnimation() override;
    bool initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale = 1);
    bool initWithData(const skeleton::SkeletonData* data, Ref* keepAlive = nullptr);

    // ---- data
    skeleton::Skeleton* getSkeleton() const { return _skeleton.get(); }
    skeleton::AnimationState* getState() const { return _state.get(); }
    const skeleton::SkeletonData* getSkeletonData() const { return _data; }
    // What keeps the data alive: the owner given to createWithData, or the node's own files.
    Ref* getSkeletonDataOwner() const { return _dataOwner.get(); }
    // True when the node read the files itself (createWithFile).
    bool ownsSkeletonData() const { return _ownsData; }

    // ---- playing
    // Multiplies every update's dt; negative plays backwards.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    // Null, track unchanged, when there is no such animation.
    skeleton::TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queued after the track's last entry (see AnimationState::addAnimation for delay).
    skeleton::TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    skeleton::TrackEntry* getCurrent(int track = 0) const;
    const skeleton::Animation* findAnimation(const std::string& name) const;
    // The pose stays where the tracks left it.
    void clearTracks();
    void clearTrack(int track = 0);
    // Crossfade duration between two animations; false when either does not exist.
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);

    // ---- listeners (one of each kind; a new one replaces the old)
    void setStartListener(StartListener listener) { _startListener = std::move(listener); }
    void setInterruptListener(InterruptListener listener) { _interruptListener = std::move(listener); }
    void setEndListener(EndListener listener) { _endListener = std::move(listener); }
    void setDisposeListener(DisposeListener listener) { _disposeListener = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { _completeListener = std::move(listener); }
    void setEventListener(EventListener listener) { _eventListener = std::move(listener); }
    // The same for one entry only; told before the node-wide ones and forgotten with the entry.
    void setTrackStartListener(skeleton::TrackEntry* entry, StartListener listener);
    void setTrackInterruptListener(skeleton::TrackEntry* entry, InterruptListener listener);
    void setTrackEndListener(skeleton::TrackEntry* entry, EndListener listener);
    void setTrackDisposeListener(skeleton::TrackEntry* entry, DisposeListener listener);
    void setTrackCompleteListener(skeleton::TrackEntry* entry, CompleteListener listener);
    void setTrackEventListener(skeleton::TrackEntry* entry, EventListener listener);

    // Every notification of the state; calls the node-wide listener of its kind.
    virtual void onAnimationStateEvent(int trackIndex, skeleton::EventType type, const skeleton::Event* event,
                                       int loopCount);
    // Notifications of entries given their own listeners; calls the entry's listener of its kind.
    virtual void onTrackEntryEvent(skeleton::TrackEntry* entry, int trackIndex, skeleton::EventType type,
                                   const skeleton::Event* event, int loopCount);

    // ---- pose
    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    skeleton::Bone* findBone(const std::string& name) const;
    skeleton::Slot* findSlot(const std::string& name) const;
    // An empty name removes the skin; false, skin unchanged, when there is no such skin.
    bool setSkin(const std::string& skinName);
    // From the current skin, else the default skin; null when none.
    const skeleton::Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    // An empty attachment name shows nothing; false when the slot or attachment does not exist.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // ---- geometry and drawing
    // Bounds of what is shown, in the node's space (Rect::ZERO when nothing is).
    Rect getSkeletonBounds() const;
    // Those bounds in the parent's space.
    Rect getBoundingBox() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void update(float dt) override;

    static BlendFunc blendFuncFor(skeleton::BlendMode mode, bool premultipliedAlpha);

private:
    struct EntryListeners {
        StartListener start;
        InterruptListener interrupt;
        EndListener end;
        DisposeListener dispose;
        CompleteListener complete;
        EventListener event;
    };
    struct Run {
        Texture2D* texture;
        BlendFunc blend;
        size_t firstVertex;
        size_t firstIndex;
        size_t vertexCount;
        size_t indexCount;
    };

    EntryListeners& entryListeners(skeleton::TrackEntry* entry);

    const skeleton::SkeletonData* _data = nullptr;
    RefPtr<Ref> _dataOwner;
    bool _ownsData = false;
    std::unique_ptr<skeleton::Skeleton> _skeleton;
    std::unique_ptr<skeleton::AnimationState> _state;
    float _timeScale = 1;

    StartListener _startListener;
    InterruptListener _interruptListener;
    EndListener _endListener;
    DisposeListener _disposeListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
    std::unordered_map<skeleton::TrackEntry*, EntryListeners> _entryListeners;

    // Drawing buffers, kept between frames.
    std::vector<float> _worldVertices;
    std::vector<V3F_C4B_T2F> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<Run> _runs;
    std::deque<TrianglesCommand> _commands;
};

}  // namespace engine
