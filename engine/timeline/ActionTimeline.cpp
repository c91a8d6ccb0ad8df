/*
 * Plays a set of node timelines over a frame range. step() turns elapsed time into a frame and
 * moves the timelines there with advanceTo, while the goto calls and each loop restart use jumpTo.
 * Callbacks may start another playback meanwhile, so jumpTo raises _generation, and a loop that
 * finds it changed gives up in favour of the newer jump. Node timelines sit in a list that holds a
 * reference and in groups by action tag, through which bindNodes attaches them to a node tree.
 */
#include "engine/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/CachedCast.h"
#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/scene/Node.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/NodeTimeline.h"
#include "engine/timeline/TimelineTargets.h"

namespace engine {

namespace {

// Float sums of frame times land a hair below whole frames; this much of a frame counts as whole.
constexpr double kFrameEpsilon = 1e-4;
// Frames beyond this are not told apart (keeps the conversion to int defined).
constexpr double kFrameLimit = 1e9;

// Takes the timeline out of its tag's group, and the group out when it is left empty.
void ungroup(std::map<int, std::vector<NodeTimeline*>>& groups, NodeTimeline* timeline, int tag) {
    auto group = groups.find(tag);
    if (group == groups.end()) return;
    auto& list = group->second;
    list.erase(std::remove(list.begin(), list.end(), timeline), list.end());
    if (list.empty()) groups.erase(group);
}

// forEachDescendant's walk, which bindNodes takes without the cost of a std::function per node.
template <class Fn>
void walkDescendants(Node* root, const Fn& fn) {
    const auto& children = root->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i];
        fn(child);
        // An inner action target is visited itself, but what lies below it is skipped.
        if (!cachedDynamicCast<TimelineInnerActionTarget>(child)) walkDescendants(child, fn);
    }
}

}  // namespace

ActionTimeline* ActionTimeline::create() { return createObject<ActionTimeline>(); }

ActionTimeline::~ActionTimeline() {
    for (NodeTimeline* timeline : _timelines) {
        timeline->setActionTimeline(nullptr);
        timeline->release();
    }
}

// ---------------------------------------------------------------- playing

void ActionTimeline::play(const std::string& animationName, bool loop) {
    const AnimationInfo* info = getAnimationInfo(animationName);
    if (!info) {
        reportMissingAsset("timeline animation", animationName);
        return;
    }
    gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    _startFrame = startIndex;
    // An end before the start gives a range of one frame: start 10, end 5 and current frame 20
    // play 10 to 10 from frame 10.
    _endFrame = std::max(startIndex, endIndex);
    _loop = loop;
    _playing = true;
    const int frame = std::clamp(currentFrameIndex, _startFrame, _endFrame);
    // The state is set before jumpTo, because a callback during the jump may start another
    // playback, whose state must stand.
    _time = frame * kFrameInterval;
    jumpTo(frame);
}

void ActionTimeline::gotoFrameAndPause(int frameIndex) {
    _playing = false;
    _time = frameIndex * kFrameInterval;
    jumpTo(frameIndex);
}

void ActionTimeline::pause() { _playing = false; }

void ActionTimeline::resume() { _playing = true; }

void ActionTimeline::setCurrentFrame(int frameIndex) {
    _time = frameIndex * kFrameInterval;
    jumpTo(frameIndex);
}

void ActionTimeline::setDuration(int frames) {
    _duration = frames;
    _endFrame = frames;
}

int ActionTimeline::frameAt(double time) const {
    // A sum of 2.99995 frames becomes 3.00005 and floors to 3.
    double frames = time / kFrameInterval + kFrameEpsilon;
    // clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(frames)) return _currentFrame;
    return static_cast<int>(std::floor(std::clamp(frames, -kFrameLimit, kFrameLimit)));
}

void ActionTimeline::jumpTo(int frameIndex) {
    const unsigned generation = ++_generation;
    _currentFrame = frameIndex;
    for (size_t i = 0; i < _timelines.size(); ++i) {
        // The reference keeps the timeline alive if a callback removes it.
        RefPtr<NodeTimeline> timeline(_timelines[i]);
        timeline->gotoFrame(frameIndex);
        if (generation != _generation) return;
    }
}

// Leaves _generation alone, so that step() can tell its own move from a jump made by a callback.
void ActionTimeline::advanceTo(int frameIndex) {
    const unsigned generation = _generation;
    _currentFrame = frameIndex;
    for (size_t i = 0; i < _timelines.size(); ++i) {
        RefPtr<NodeTimeline> timeline(_timelines[i]);
        timeline->stepToFrame(frameIndex);
        if (generation != _generation) return;
    }
}

// Each pass of the loop plays at most to the end of the range and carries the rest over. In a
// looping range of 10 to 20, a time of 22 frames reaches frame 20 with 2 over, restarts at 10 with
// the time at 12, and the next pass advances to 12.
void ActionTimeline::step(float dt) {
    if (!_playing) return;
    const double advance = static_cast<double>(dt) * _timeSpeed;
    if (!std::isfinite(advance)) return;
    RefPtr<ActionTimeline> keep(this);  // a callback may stop the timeline or remove its node
    _time += advance;
    for (unsigned pass = 1;; ++pass) {
        const int frame = frameAt(_time);
        if (frame < _endFrame) {
            advanceTo(frame);
            return;
        }
        // The end of the range is reached in this step.
        const double endTime = _endFrame * kFrameInterval;
        const double overflow = std::max(0.0, _time - endTime);
        const unsigned generation = _generation;
        advanceTo(_endFrame);
        if (generation != _generation) return;
        if (!_loop) {
            // Stopped before the callback runs, so that a playback started there is not stopped
            // again.
            _time = endTime;
            _playing = false;
        }
        if (_lastFrameCallback) {
            LastFrameCallback callback = _lastFrameCallback;  // the callback may replace itself
            callback();
            if (generation != _generation) return;
        }
        if (!_loop) return;
        const double period = (static_cast<double>(_endFrame) - _startFrame) * kFrameInterval;
        // From pass kMaxLoopPassesPerStep on, the remaining whole loops are dropped without their
        // callbacks: 57 frames over in a range of 10 leave 7. A period of 0 is kept away from
        // fmod, which would give NaN.
        const double carried = pass < kMaxLoopPassesPerStep || period <= 0 ? overflow : std::fmod(overflow, period);
        _time = _startFrame * kFrameInterval + carried;
        if (!_playing) return;  // paused by the callback: the next pass starts on resume
        jumpTo(_startFrame);
        // jumpTo itself adds one; anything beyond that is another jump.
        if (_generation != generation + 1) return;  // replayed by an event on the start frame
        // A range of no length ends once per step.
        if (period <= 0) return;
    }
}

// ---------------------------------------------------------------- node timelines

void ActionTimeline::addTimeline(NodeTimeline* timeline) {
    if (!timeline || timeline->getActionTimeline() == this) return;
    if (timeline->getActionTimeline()) {
        ENGINE_LOG("the node timeline belongs to another action timeline; it is not added");
        return;
    }
    timeline->retain();
    timeline->setActionTimeline(this);
    _timelines.push_back(timeline);
    _timelinesByTag[timeline->getActionTag()].push_back(timeline);
}

void ActionTimeline::removeTimeline(NodeTimeline* timeline) {
    auto it = std::find(_timelines.begin(), _timelines.end(), timeline);
    if (it == _timelines.end()) return;
    _timelines.erase(it);
    ungroup(_timelinesByTag, timeline, timeline->getActionTag());
    timeline->setActionTimeline(nullptr);
    // Comes last, since it may destroy the timeline, whose tag and back pointer are still needed
    // above.
    timeline->release();
}

// Call after the timeline has its new tag: the old group is found through oldTag, the new one
// through the timeline.
void ActionTimeline::retagTimeline(NodeTimeline* timeline, int oldTag) {
    ungroup(_timelinesByTag, timeline, oldTag);
    _timelinesByTag[timeline->getActionTag()].push_back(timeline);
}

// ---------------------------------------------------------------- named ranges

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) { _animationInfos.emplace(info.name, info); }

void ActionTimeline::removeAnimationInfo(const std::string& name) { _animationInfos.erase(name); }

bool ActionTimeline::isAnimationInfoExists(const std::string& name) const { return _animationInfos.count(name) > 0; }

const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    auto it = _animationInfos.find(name);
    return it == _animationInfos.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- callbacks

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (!_frameEventCallback) return;
    FrameEventCallback callback = _frameEventCallback;  // the callback may replace itself
    callback(frame);
}

// ---------------------------------------------------------------- binding

void ActionTimeline::forEachDescendant(Node* root, const std::function<void(Node*)>& fn) {
    if (root) walkDescendants(root, fn);
}

// The tag is kept in the pointer value itself, so user data set for another purpose reads as a
// tag. No user data gives 0, the value bindNodes skips.
int ActionTimeline::getUserDataActionTag(const Node* node) {
    return node ? static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())) : 0;
}

void ActionTimeline::setUserDataActionTag(Node* node, int tag) {
    if (node) node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
}

void ActionTimeline::bindNodes(Node* root) {
    // Unbinding first leaves a timeline whose tag is not found without a node, instead of on a
    // node of an earlier tree.
    for (NodeTimeline* timeline : _timelines) timeline->setNode(nullptr);
    if (!root || _timelines.empty()) return;
    walkDescendants(root, [this](Node* node) {
        const int tag = actionTagOf(node);
        if (tag == 0) return;
        auto group = _timelinesByTag.find(tag);
        if (group == _timelinesByTag.end()) return;
        // Parents are visited before their children, and when several nodes share a tag, the last
        // one visited gets the timelines. The root itself is not visited.
        for (NodeTimeline* timeline : group->second) timeline->setNode(node);
    });
}

void ActionTimeline::bindAllTo(Node* node) {
    for (NodeTimeline* timeline : _timelines) timeline->setNode(node);
}

// ---------------------------------------------------------------- action

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create();
    copy->setDuration(_duration);
    copy->_timeSpeed = _timeSpeed;
    for (const NodeTimeline* timeline : _timelines) copy->addTimeline(timeline->clone());
    copy->_animationInfos = _animationInfos;
    return copy;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // The tree below the target must exist by now: nodes added later stay unbound until the next
    // bind.
    bindNodes(target);
}

}  // namespace engine
