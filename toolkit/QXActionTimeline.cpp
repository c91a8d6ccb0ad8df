/*
 * Reads frame timelines from JSON, binds them to nodes, plays or trims them and edits their
 * position keyframes. Reading goes through one shared reader that builds the toolkit's own
 * timeline and inner-action frames. Starting the action binds the node timelines, and the edits
 * that look at a bound node have an effect only after that. The keyframe edits change the stored
 * frames in place, so repeated offsets add up.
 */
#include "toolkit/QXActionTimeline.h"

#include <vector>

#include "engine/base/MissingAsset.h"
#include "engine/timeline/ActionTimelineReader.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/NodeTimeline.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXInnerActionFrame.h"

using namespace engine;

namespace {

// The engine's reader, making the toolkit's timeline and inner-action frames.
class QXTimelineReader : public ActionTimelineReader {
protected:
    ActionTimeline* newTimeline() const override { return QXActionTimeline::create(); }
    InnerActionFrame* newInnerActionFrame() const override { return QXInnerActionFrame::create(); }
};

const QXTimelineReader& reader() {
    // Built at the first call and shared by all the static read functions.
    static const QXTimelineReader instance;
    return instance;
}

// Calls fn for every position frame of the node timeline, in frame order.
template <class Fn>
void forEachPositionFrame(const NodeTimeline* timeline, Fn fn) {
    for (Frame* frame : timeline->getFrames())
        if (auto* position = dynamic_cast<PositionFrame*>(frame)) fn(position);
}

}  // namespace

QXActionTimeline* QXActionTimeline::create() { return createObject<QXActionTimeline>(); }

// ---------------------------------------------------------------- reading

QXActionTimeline* QXActionTimeline::createActionTimeline(const Json* content) {
    // The cast holds because newTimeline in the reader above creates a QXActionTimeline.
    return static_cast<QXActionTimeline*>(reader().createFromContent(content));
}

NodeTimeline* QXActionTimeline::readTimeline(const Json* o) { return reader().readTimeline(o); }
Frame* QXActionTimeline::readVisibleFrame(const Json* o) { return reader().readVisibleFrame(o); }
Frame* QXActionTimeline::readPositionFrame(const Json* o) { return reader().readPositionFrame(o); }
Frame* QXActionTimeline::readScaleFrame(const Json* o) { return reader().readScaleFrame(o); }
Frame* QXActionTimeline::readRotationSkewFrame(const Json* o) { return reader().readRotationSkewFrame(o); }
Frame* QXActionTimeline::readColorFrame(const Json* o) { return reader().readColorFrame(o); }
Frame* QXActionTimeline::readEventFrame(const Json* o) { return reader().readEventFrame(o); }
Frame* QXActionTimeline::readTextureFrame(const Json* o) { return reader().readTextureFrame(o); }
Frame* QXActionTimeline::readAlphaFrame(const Json* o) { return reader().readAlphaFrame(o); }
Frame* QXActionTimeline::readAnchorPointFrame(const Json* o) { return reader().readAnchorPointFrame(o); }
Frame* QXActionTimeline::readZOrderFrame(const Json* o) { return reader().readZOrderFrame(o); }
Frame* QXActionTimeline::readInnerActionFrame(const Json* o) { return reader().readInnerActionFrame(o); }
void QXActionTimeline::readFrameEasingData(Frame* frame, const Json* o) { reader().readFrameEasingData(frame, o); }

// ---------------------------------------------------------------- binding and playing

int QXActionTimeline::getNodeActionTag(Node* node) {
    if (QXBase* base = QXBase::convertToQXBase(node)) return base->getAnimationActionTag();
    return getUserDataActionTag(node);
}

void QXActionTimeline::foreachNodeDescendant(Node* node, const std::function<void(Node*)>& fn) {
    forEachDescendant(node, fn);
}

void QXActionTimeline::startWithTarget(Node* target) {
    // The plain action start; the binding is this class's own.
    Action::startWithTarget(target);
    // An animation target overrides the tags: every node timeline then drives that one node, and
    // the started node serves only as the action's target.
    if (_animationTarget) {
        bindAllTo(_animationTarget.get());
    } else {
        bindNodes(target);
    }
}

void QXActionTimeline::gotoFrame(Node* node, int frameNumber) {
    // Binding comes first, because pausing at a frame applies it to the nodes bound at that
    // moment.
    startWithTarget(node);
    gotoFrameAndPause(frameNumber);
}

void QXActionTimeline::stopAllNodeAction(Node* node) {
    const auto& byTag = getTimelinesByTag();
    foreachNodeDescendant(node, [&byTag](Node* descendant) {
        const int tag = getNodeActionTag(descendant);
        // Tag 0 marks a node that takes no part in binding, so its actions are left running.
        if (tag != 0 && byTag.count(tag)) descendant->stopAllActions();
    });
}

void QXActionTimeline::setPositionFrameRelative(Node* node) {
    if (!node) return;
    // A frame at (10, 0) with the node at (100, 50) becomes (110, 50); a second call would add the
    // position again.
    setPositionFrameOffset(node->getPosition());
}

void QXActionTimeline::removeOtherAnimationTimeline(const std::string& name, bool framesOnly) {
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) return;
    const int start = info->startIndex;
    const int end = info->endIndex;
    const std::vector<NodeTimeline*> timelines = getTimelines();  // removal changes the list
    for (NodeTimeline* timeline : timelines) {
        const auto& frames = timeline->getFrames();
        if (frames.empty()) continue;
        // Only the first and last frames are compared, which relies on frames being in index
        // order. For a range of 20 to 40, frames 0 to 15 go as a whole, while a timeline spanning
        // 10 to 50 stays.
        if (frames.back()->getFrameIndex() < start || frames.front()->getFrameIndex() > end) {
            removeTimeline(timeline);
            continue;
        }
        if (!framesOnly) continue;
        // Removing a frame changes the list that frames refers to, so the loop walks a copy. A
        // timeline with frames only at 10 and 50 loses both for the range 20 to 40 but stays in
        // place, empty.
        const std::vector<Frame*> copy = frames;
        for (Frame* frame : copy) {
            if (frame->getFrameIndex() < start || frame->getFrameIndex() > end) timeline->removeFrame(frame);
        }
    }
}

float QXActionTimeline::getAnimationDuration(const std::string& name) const {
    // At speed 1 an animation from frame 30 to 90 lasts 60 / 60 = 1 second; at speed 2 it lasts
    // half a second.
    const float framesPerSecond = getTimeSpeed() * 60.0f;
    if (name.empty()) return static_cast<float>(getDuration()) / framesPerSecond;
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) {
        engine::reportMissingAsset("timeline animation", name);
        return 0;
    }
    return (static_cast<float>(info->endIndex) - static_cast<float>(info->startIndex)) / framesPerSecond;
}

QXActionTimeline* QXActionTimeline::clone() const {
    // The copy has no animation target, so starting it binds by tag unless one is set on it first.
    QXActionTimeline* copy = create();
    copy->setDuration(getDuration());
    copy->setTimeSpeed(getTimeSpeed());
    for (const auto& [tag, timelines] : getTimelinesByTag()) {
        for (const NodeTimeline* timeline : timelines) copy->addTimeline(timeline->clone());
    }
    for (const auto& [name, info] : getAnimationInfos()) copy->addAnimationInfo(info);
    return copy;
}

bool QXActionTimeline::isDone() const {
    // The tolerance lets a time that rounding left just short of the end count as finished. A
    // timeline paused before its end is not done.
    return !isPlaying() && getTime() >= getEndFrame() * kFrameInterval - kActionTimeEpsilon;
}

// ---------------------------------------------------------------- keyframe edits

void QXActionTimeline::setPositionFrameOffset(const Vec2& offset) {
    for (NodeTimeline* timeline : getTimelines())
        forEachPositionFrame(timeline, [&](PositionFrame* f) { f->setPosition(f->getPosition() + offset); });
}

void QXActionTimeline::setPositionFrameOffset(const std::string& nodeName, const Vec2& offset) {
    for (NodeTimeline* timeline : getTimelines()) {
        // Unbound timelines have no node name to compare and are skipped.
        if (!timeline->getNode() || timeline->getNode()->getName() != nodeName) continue;
        forEachPositionFrame(timeline, [&](PositionFrame* f) { f->setPosition(f->getPosition() + offset); });
    }
}

void QXActionTimeline::setFirstKeyframePosition() {
    for (NodeTimeline* timeline : getTimelines()) {
        Node* node = timeline->getNode();
        if (!node) continue;
        for (Frame* frame : timeline->getFrames()) {
            if (auto* position = dynamic_cast<PositionFrame*>(frame)) {
                position->setPosition(node->getPosition());
                // Later position frames keep their values; only the start of the movement is
                // fitted to the node.
                break;
            }
        }
    }
}

void QXActionTimeline::setLastKeyframePosition(const Vec2& position) {
    for (NodeTimeline* timeline : getTimelines()) {
        // Each position frame overwrites the pointer, so it ends on the last one; a timeline
        // without position frames leaves it null.
        PositionFrame* last = nullptr;
        forEachPositionFrame(timeline, [&](PositionFrame* f) { last = f; });
        if (last) last->setPosition(position);
    }
}

void QXActionTimeline::setKeyframePosition(int index, const Vec2& position) {
    for (NodeTimeline* timeline : getTimelines()) {
        // The count restarts for each timeline. An index that is negative or past the last
        // position frame matches nothing.
        int ordinal = 0;
        forEachPositionFrame(timeline, [&](PositionFrame* f) {
            if (ordinal++ == index) f->setPosition(position);
        });
    }
}
