#pragma once
// The key frames of one property of one node: an action tag (by which an action timeline binds it
// to a node), the frames ordered by frame index, and the bound node.
//
// Stepping. gotoFrame jumps: the key frame whose span holds the frame (before the first key
// frame: the first one) applies its value, then the tween in between. stepToFrame moves forward
// from where the timeline stands: every key frame passed on the way is entered in order, as
// reached at its own index (so events and inner actions on frames a large step skips still
// act); a frame behind the current one is a jump. A timeline without a node or without frames
// does nothing.
//
// The bound node is retained while bound, so a node removed from the scene while an animation
// still runs on it is never left dangling.
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class ActionTimeline;
class Frame;
class Node;

class NodeTimeline : public Ref {
public:
    static NodeTimeline* create();
    bool init() { return true; }
    ~NodeTimeline() override;

    // Same action tag, a copy of every frame; not bound to a node.
    NodeTimeline* clone() const;

    // Frames are kept ordered by frame index; a frame added with the index of frames already
    // there goes after them. The timeline retains its frames.
    void addFrame(Frame* frame);
    void removeFrame(Frame* frame);
    void removeAllFrames();
    const std::vector<Frame*>& getFrames() const { return _frames; }

    int getActionTag() const { return _actionTag; }
    void setActionTag(int tag);

    Node* getNode() const { return _node.get(); }
    // Binds (retained) or unbinds (null) the node; the next step applies the frames afresh.
    void setNode(Node* node);

    // The action timeline that holds this one (set when it is added); null for a loose one.
    ActionTimeline* getActionTimeline() const { return _owner; }
    void setActionTimeline(ActionTimeline* owner) { _owner = owner; }

    void gotoFrame(int frameIndex);
    void stepToFrame(int frameIndex);

private:
    // Index of the key frame whose span holds the frame; -1 before the first key frame.
    long keyFrameAt(int frameIndex) const;
    Frame* frameAfter(long index) const;
    void applyTween(int frameIndex);
    // A callback run by a frame replayed the action timeline or changed this one.
    bool interrupted(unsigned generation, unsigned version) const;

    std::vector<Frame*> _frames;  // retained, ordered by frame index
    int _actionTag = 0;
    RefPtr<Node> _node;
    ActionTimeline* _owner = nullptr;
    long _currentKey = -1;        // key frame last entered as reached; -1 before the first
    int _currentFrame = 0;
    bool _positioned = false;     // false until the first step after binding
    unsigned _version = 0;        // counts changes of frames and binding
};

}  // namespace engine
