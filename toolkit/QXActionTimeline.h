#pragma once
// The timeline of a newer-format layout: the engine's frame timeline (engine/timeline), read from
// the layout's JSON content object, that
//   - binds its node timelines to the descendants of the node that runs it by action tag (a
//     toolkit node's animation action tag, another node's user-data integer; 0 binds nothing),
//     or, with an animation target set, all of them to that one node;
//   - can drop the node timelines and frames that one named animation does not touch;
//   - reports itself done once it has stopped at the end of its range, so that finished copies
//     leave the action manager.
// The layout keeps one timeline paused at frame 0 and plays copies of it (clone), each under
// kActionTag. A nested layout node (a TimelineInnerActionTarget) is bound like any node, but its
// content belongs to its own timeline and is never walked.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"

namespace engine {
struct Json;
class Frame;
class NodeTimeline;
}  // namespace engine

class QXActionTimeline : public engine::ActionTimeline {
public:
    // The action tag of a layout's timeline and of every copy the layout plays.
    static constexpr int kActionTag = 32019;

    static QXActionTimeline* create();
    bool init() { return true; }

    // ---------------------------------------------------------------- reading
    // The timeline of a content object ("Animation", "AnimationList"); null when "Duration" < 1.
    static QXActionTimeline* createActionTimeline(const engine::Json* content);
    static engine::NodeTimeline* readTimeline(const engine::Json* timelineObject);
    static engine::Frame* readVisibleFrame(const engine::Json* frameObject);
    static engine::Frame* readPositionFrame(const engine::Json* frameObject);
    static engine::Frame* readScaleFrame(const engine::Json* frameObject);
    static engine::Frame* readRotationSkewFrame(const engine::Json* frameObject);
    static engine::Frame* readColorFrame(const engine::Json* frameObject);
    static engine::Frame* readEventFrame(const engine::Json* frameObject);
    static engine::Frame* readTextureFrame(const engine::Json* frameObject);
    static engine::Frame* readAlphaFrame(const engine::Json* frameObject);
    static engine::Frame* readAnchorPointFrame(const engine::Json* frameObject);
    static engine::Frame* readZOrderFrame(const engine::Json* frameObject);
    // A QXInnerActionFrame.
    static engine::Frame* readInnerActionFrame(const engine::Json* frameObject);
    static void readFrameEasingData(engine::Frame* frame, const engine::Json* frameObject);

    // ---------------------------------------------------------------- binding and playing
    // The node the next startWithTarget binds every node timeline to (retained; null: bind by tag).
    void setAnimationTarget(engine::Node* target) { _animationTarget = target; }
    engine::Node* getAnimationTarget() const { return _animationTarget.get(); }
    void startWithTarget(engine::Node* target) override;
    // startWithTarget with the node, then pauses at the frame, applying it to the bound nodes.
    void gotoFrame(engine::Node* node, int frameNumber);
    // Stops every action of each descendant of the node that this timeline animates.
    void stopAllNodeAction(engine::Node* node);
    // Moves every position frame by the node's current position.
    void setPositionFrameRelative(engine::Node* node);
    // Keeps only what the named animation [start, end] touches: node timelines whose frames all
    // lie before start or after end go; with framesOnly, so do the frames outside the range.
    // Node timelines without frames stay. An unknown name changes nothing.
    void removeOtherAnimationTimeline(const std::string& name, bool framesOnly);
    // Seconds: (end - start) / (speed x 60) of the named animation (0 for an unknown name); for
    // an empty name the whole timeline, duration / (speed x 60).
    float getAnimationDuration(const std::string& name) const;
    // The same, a null name counting as empty.
    float getAnimationDuration(const char* name) const { return getAnimationDuration(std::string(name ? name : "")); }

    // Same duration and speed, copies of the node timelines in increasing action-tag order, the
    // named animations; not the animation target, callbacks or tag.
    QXActionTimeline* clone() const override;
    // False while playing; once stopped, true when the time has reached the end of the range.
    bool isDone() const override;

    // Each descendant in child order, a node before its children, not below a nested layout.
    static void foreachNodeDescendant(engine::Node* node, const std::function<void(engine::Node*)>& fn);
    // A toolkit node's animation action tag, another node's user-data integer.
    static int getNodeActionTag(engine::Node* node);

    // ---------------------------------------------------------------- keyframe edits
    // Adds the offset to every position frame.
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Adds the offset to the position frames whose bound node has that name.
    void setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset);
    // In each bound node timeline, sets the first position frame to the node's current position.
    void setFirstKeyframePosition();
    // Sets each node timeline's last position frame.
    void setLastKeyframePosition(const engine::Vec2& position);
    // Sets the position frame with that ordinal (counting position frames only, from 0) of each
    // node timeline.
    void setKeyframePosition(int index, const engine::Vec2& position);

protected:
    int actionTagOf(engine::Node* node) const override { return getNodeActionTag(node); }

private:
    engine::RefPtr<engine::Node> _animationTarget;
};
