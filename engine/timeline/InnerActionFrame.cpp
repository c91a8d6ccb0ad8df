/*
 * Plays, loops or pauses a nested timeline when the outer one arrives at the key frame. onEnter
 * asks innerTimelineToPlay whether there is anything to act on, runs the result on the node if it
 * has no target yet, and hands it to playInner, which takes its range from computeRange. The
 * setter called last switches _enterWithName, which decides whether that range comes from the name
 * or from the indexes.
 */
#include "engine/timeline/InnerActionFrame.h"

#include <cstdint>

#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/NodeTimeline.h"
#include "engine/timeline/TimelineTargets.h"

namespace engine {

InnerActionFrame* InnerActionFrame::create() { return createObject<InnerActionFrame>(); }

InnerActionFrame* InnerActionFrame::clone() const {
    InnerActionFrame* frame = create();
    frame->copyInnerActionProperties(this);
    return frame;
}

void InnerActionFrame::copyInnerActionProperties(const InnerActionFrame* from) {
    copyFrameProperties(from);
    _innerActionType = from->_innerActionType;
    _singleFrameIndex = from->_singleFrameIndex;
    // Copied through the setters so that _enterWithName follows the source; the side not in use is
    // not carried over.
    if (from->_enterWithName) {
        setAnimationName(from->_animationName);
    } else {
        setStartFrameIndex(from->_startFrameIndex);
        setEndFrameIndex(from->_endFrameIndex);
    }
}

void InnerActionFrame::setStartFrameIndex(int index) {
    _startFrameIndex = index;
    _enterWithName = false;
}

void InnerActionFrame::setEndFrameIndex(int index) {
    _endFrameIndex = index;
    _enterWithName = false;
}

void InnerActionFrame::setAnimationName(const std::string& name) {
    _animationName = name;
    _enterWithName = true;
}

ActionTimeline* InnerActionFrame::innerTimelineToPlay(int currentFrameIndex) const {
    if (currentFrameIndex != _frameIndex) return nullptr;
    auto* target = dynamic_cast<TimelineInnerActionTarget*>(getNode());
    return target ? target->getInnerActionTimeline() : nullptr;
}

void InnerActionFrame::computeRange(const ActionTimeline* inner, int* start, int* end) const {
    *start = _startFrameIndex;
    *end = _endFrameIndex;
    if (_enterWithName) {
        if (_animationName == ActionTimeline::kAllAnimationsName) {
            *start = 0;
            *end = inner->getDuration();
        } else if (const AnimationInfo* info = inner->getAnimationInfo(_animationName)) {
            *start = info->startIndex;
            *end = info->endIndex;
        }
    }
    const ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (!outer) return;
    // In 64 bits: the indexes come from files.
    const int64_t remaining = static_cast<int64_t>(outer->getDuration()) - _frameIndex;
    // With an outer duration of 100 and this frame at 80, 20 frames remain: a range of 10 to 50 is
    // cut to 10 to 30, while 10 to 25 stays as it is.
    if (remaining + *start - *end < 0) *end = static_cast<int>(remaining + *start);
}

void InnerActionFrame::playInner(ActionTimeline* inner) const {
    if (_innerActionType == InnerActionType::SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = 0, end = 0;
    computeRange(inner, &start, &end);
    inner->gotoFrameAndPlay(start, end, _innerActionType == InnerActionType::LoopAction);
}

void InnerActionFrame::onEnter(Frame*, int currentFrameIndex) {
    ActionTimeline* inner = innerTimelineToPlay(currentFrameIndex);
    if (!inner) return;
    // Both are held until the call ends, so neither can be freed while runAction or playInner
    // still uses it.
    RefPtr<Node> node(getNode());
    RefPtr<ActionTimeline> keep(inner);
    if (!inner->getTarget()) node->runAction(inner);
    playInner(inner);
}

}  // namespace engine
