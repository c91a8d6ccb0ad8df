#pragma once
// The UI editor's frame timeline: an action, run on the root node of a layout, that drives the
// key frames of its node timelines.
//
// Time. The timeline counts frames of 1/60 s times its time speed: a step of dt advances its
// time by dt x speed, and the frame shown is the whole number of frame intervals in that time.
// Playing runs from a start frame to an end frame. The end frame is reached exactly when
// (end - start) frames of time have passed, so a range lasts (end - start) / (60 x speed)
// seconds. Then the end frame is applied, the last-frame callback runs (once per pass), and
//   - without loop the timeline stops there, paused at the end frame;
//   - with loop it wraps: what the step carried past the end is carried into the next pass, from
//     the start frame (so a loop of n frames takes exactly n frames of time per pass, and its
//     start frame is entered again, events included). A large step may cross several passes;
//     each runs its events and its last-frame callback (at most kMaxLoopPassesPerStep per step).
// Starting to play (gotoFrameAndPlay, play) applies the first frame at once; the first step
// moves on from it.
//
// Binding. startWithTarget binds node timelines to the descendants of the target by action tag
// (bindNodes): a node's tag is read by actionTagOf, by default the integer the layout loader
// keeps in the node's user data (setUserDataActionTag). A tag of 0 binds nothing; when several
// nodes have one tag, the last one walked wins. The walk does not go below a node that is a
// TimelineInnerActionTarget (a nested layout): its content belongs to its own timeline.
//
// The engine's timeline never finishes by itself (isDone is false): it stays with its node until
// it is stopped. Callbacks may play, pause or stop the timeline, or remove its node: a callback
// that replays it ends the step that called it.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Frame;
class Node;
class NodeTimeline;

// A named frame range that game code plays by name.
struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(std::string animationName, int start, int end)
        : name(std::move(animationName)), startIndex(start), endIndex(end) {}
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

class ActionTimeline : public Action {
public:
    // The name an inner-action frame uses for "the whole timeline".
    static constexpr const char* kAllAnimationsName = "-- ALL --";
    // Seconds per frame at speed 1.
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr unsigned kMaxLoopPassesPerStep = 1000;

    using FrameEventCallback = std::function<void(Frame*)>;
    using LastFrameCallback = std::function<void()>;

    static ActionTimeline* create();
    bool init() { return true; }
    ~ActionTimeline() override;

    // ---------------------------------------------------------------- playing
    // The named range; an unknown name is logged and changes nothing.
    void play(const std::string& animationName, bool loop);
    // From startIndex to the end of the timeline (its duration): looping, or as the flag says.
    void gotoFrameAndPlay(int startIndex);
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // Plays [startIndex, endIndex] starting at currentFrameIndex (kept inside the range). An end
    // before the start is taken as the start.
    void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Applies the frame and stops there; the play range stays.
    void gotoFrameAndPause(int frameIndex);
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }
    bool isLoop() const { return _loop; }
    // Jumps to the frame (applied at once) without changing whether the timeline plays.
    void setCurrentFrame(int frameIndex);
    int getCurrentFrame() const { return _currentFrame; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // The time reached, in seconds at speed 1 from frame 0 (frame n starts at n x kFrameInterval).
    double getTime() const { return _time; }

    // Frames; setting it also makes it the end of the play range.
    void setDuration(int frames);
    int getDuration() const { return _duration; }
    // Frames per second relative to 60; takes effect from the next step.
    void setTimeSpeed(float speed) { _timeSpeed = speed; }
    float getTimeSpeed() const { return _timeSpeed; }

    // ---------------------------------------------------------------- node timelines
    // Retained; kept in the order added and grouped by action tag. A node timeline belongs to
    // one action timeline at a time (adding one that another holds is refused).
    void addTimeline(NodeTimeline* timeline);
    void removeTimeline(NodeTimeline* timeline);
    const std::vector<NodeTimeline*>& getTimelines() const { return _timelines; }
    // Action tag -> the node timelines with that tag, in the order added.
    const std::map<int, std::vector<NodeTimeline*>>& getTimelinesByTag() const { return _timelinesByTag; }

    // ---------------------------------------------------------------- named ranges
    // The first info added under a name is kept.
    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const;
    // Null when there is no such name.
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::map<std::string, AnimationInfo>& getAnimationInfos() const { return _animationInfos; }

    // ---------------------------------------------------------------- callbacks
    // Called with the event frame (EventFrame) each time the timeline reaches one.
    void setFrameEventCallFunc(FrameEventCallback callback) { _frameEventCallback = std::move(callback); }
    void clearFrameEventCallFunc() { _frameEventCallback = nullptr; }
    // Called each time the end frame of the play range is reached.
    void setLastFrameCallFunc(LastFrameCallback callback) { _lastFrameCallback = std::move(callback); }
    void clearLastFrameCallFunc() { _lastFrameCallback = nullptr; }
    // Runs the frame-event callback (event frames call it).
    void emitFrameEvent(Frame* frame);

    // ---------------------------------------------------------------- binding
    // Unbinds every node timeline, then binds them to root's descendants by action tag.
    void bindNodes(Node* root);
    // Binds every node timeline to the one node, whatever its tag.
    void bindAllTo(Node* node);
    // Calls fn for each descendant of root in child order, each node before its own children,
    // not going below a TimelineInnerActionTarget.
    static void forEachDescendant(Node* root, const std::function<void(Node*)>& fn);
    // The action tag kept in a plain node's user data (what the layout loader stores for nodes
    // that have no tag of their own).
    static int getUserDataActionTag(const Node* node);
    static void setUserDataActionTag(Node* node, int tag);

    // ---------------------------------------------------------------- action
    // Same duration, speed, node timelines (copies, in the same order, unbound) and named
    // ranges; neither callbacks, tag nor play state.
    ActionTimeline* clone() const override;
    ActionTimeline* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    // The action tag by which bindNodes matches a node.
    virtual int actionTagOf(Node* node) const { return getUserDataActionTag(node); }

private:
    friend class NodeTimeline;

    void retagTimeline(NodeTimeline* timeline, int oldTag);
    int frameAt(double time) const;
    // Applies a frame to every node timeline: as a jump, or moving forward through passed frames.
    void jumpTo(int frameIndex);
    void advanceTo(int frameIndex);

    int _duration = 0;
    float _timeSpeed = 1;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    double _time = 0;
    bool _playing = false;
    bool _loop = false;
    // Changes whenever the timeline is sent to another frame or range, so that a step (or a
    // node timeline stepping) notices that a callback replayed it.
    unsigned _generation = 0;

    std::vector<NodeTimeline*> _timelines;  // retained
    std::map<int, std::vector<NodeTimeline*>> _timelinesByTag;
    std::map<std::string, AnimationInfo> _animationInfos;
    FrameEventCallback _frameEventCallback;
    LastFrameCallback _lastFrameCallback;
};

}  // namespace engine
