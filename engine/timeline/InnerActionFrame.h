#pragma once
// The key frame that starts a nested timeline: the bound node is a TimelineInnerActionTarget (a
// nested layout) and the frame plays that node's own timeline, looping, once, or paused at one
// frame. The range is this frame's start and end indexes, or, entering by name, the nested
// timeline's named range (kAllAnimationsName: the whole nested timeline; an unknown name keeps
// the indexes). The range is cut so that it does not outlast the outer timeline: with r the
// outer duration minus this frame's index, a range longer than r frames ends r frames after its
// start.
//
// The frame acts only when the outer timeline stands on its own index (reached while playing, or
// sent there), not when a jump lands later in its span.
#include <string>

#include "engine/timeline/Frame.h"

namespace engine {

class ActionTimeline;

enum class InnerActionType : int {
    LoopAction = 0,
    NoLoopAction = 1,
    SingleFrame = 2,
};

class InnerActionFrame : public Frame {
public:
    static InnerActionFrame* create();
    bool init() { return true; }
    InnerActionFrame* clone() const override;
    // Plays the node's own timeline in place: runs it on the node when it does not run yet.
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    InnerActionType getInnerActionType() const { return _innerActionType; }
    void setInnerActionType(InnerActionType type) { _innerActionType = type; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    void setSingleFrameIndex(int index) { _singleFrameIndex = index; }

    // Setting an index makes the frame enter by its indexes; setting a name, by that name.
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setStartFrameIndex(int index);
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setEndFrameIndex(int index);
    bool isEnterWithName() const { return _enterWithName; }
    const std::string& getAnimationName() const { return _animationName; }
    void setAnimationName(const std::string& name);

protected:
    // The nested timeline of the bound node when the frame is to act now, else null.
    ActionTimeline* innerTimelineToPlay(int currentFrameIndex) const;
    // The range of `inner` to play, cut to what is left of the outer timeline.
    void computeRange(const ActionTimeline* inner, int* start, int* end) const;
    // Pauses `inner` at the single frame, or plays the range with or without loop.
    void playInner(ActionTimeline* inner) const;
    // What every clone shares: the common frame properties, the type, the single frame and
    // either the name or the indexes.
    void copyInnerActionProperties(const InnerActionFrame* from);

    InnerActionType _innerActionType = InnerActionType::LoopAction;
    int _singleFrameIndex = 0;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    bool _enterWithName = false;
    std::string _animationName;
};

}  // namespace engine
