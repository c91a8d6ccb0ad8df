/*
 * Keeps the key frames of one node in index order and drives them as the outer timeline moves.
 * gotoFrame looks up the key frame that covers a position, stepToFrame walks forward from
 * _currentKey, and both finish in applyTween for the value in between. Entering a frame can run
 * callbacks that edit this timeline or replay its owner, so _version and the owner's _generation
 * are noted beforehand and compared afterwards, and the step is abandoned when either has changed.
 */
#include "engine/timeline/NodeTimeline.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/Frame.h"

namespace engine {

NodeTimeline* NodeTimeline::create() { return createObject<NodeTimeline>(); }

NodeTimeline::~NodeTimeline() {
    // A frame retained elsewhere outlives the timeline, so its unretained back pointer is cleared
    // before the release.
    for (Frame* frame : _frames) {
        frame->setTimeline(nullptr);
        frame->release();
    }
}

NodeTimeline* NodeTimeline::clone() const {
    NodeTimeline* copy = create();
    copy->_actionTag = _actionTag;
    copy->_frames.reserve(_frames.size());
    for (const Frame* frame : _frames) copy->addFrame(frame->clone());
    return copy;
}

void NodeTimeline::addFrame(Frame* frame) {
    if (!frame) return;
    // upper_bound keeps equal indexes in order of adding: with frames at 0, 10, 10 and 20, a new
    // 10 goes in just before 20.
    auto at = std::upper_bound(_frames.begin(), _frames.end(), frame->getFrameIndex(),
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    frame->retain();
    frame->setTimeline(this);
    _frames.insert(at, frame);
    // Stops a step in progress, and makes the next one a jump, since _currentKey may now point at
    // a different frame.
    ++_version;
    _positioned = false;
}

void NodeTimeline::removeFrame(Frame* frame) {
    auto it = std::find(_frames.begin(), _frames.end(), frame);
    if (it == _frames.end()) return;
    _frames.erase(it);
    ++_version;
    _positioned = false;
    frame->setTimeline(nullptr);
    // Comes last because it may destroy the frame.
    frame->release();
}

void NodeTimeline::removeAllFrames() {
    std::vector<Frame*> frames;
    // The list is emptied first, so code run by a release finds the timeline already without
    // frames.
    frames.swap(_frames);
    ++_version;
    _positioned = false;
    for (Frame* frame : frames) {
        frame->setTimeline(nullptr);
        frame->release();
    }
}

void NodeTimeline::setActionTag(int tag) {
    if (tag == _actionTag) return;
    int old = _actionTag;
    _actionTag = tag;
    // The owner gets the old tag as well, since _actionTag already holds the new one.
    if (_owner) _owner->retagTimeline(this, old);
}

void NodeTimeline::setNode(Node* node) {
    if (node == _node) return;
    RefPtr<Node> old = std::move(_node);  // released once the timeline is consistent again
    _node = node;
    ++_version;
    _positioned = false;
}

long NodeTimeline::keyFrameAt(int frameIndex) const {
    auto after = std::upper_bound(_frames.begin(), _frames.end(), frameIndex,
                                  [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    // With frames at 0, 10 and 20, index 15 finds 20 at place 2 and returns 1; an index below 0
    // returns -1.
    return static_cast<long>(after - _frames.begin()) - 1;
}

Frame* NodeTimeline::frameAfter(long index) const {
    size_t next = static_cast<size_t>(index + 1);
    return next < _frames.size() ? _frames[next] : nullptr;
}

bool NodeTimeline::interrupted(unsigned generation, unsigned version) const {
    return version != _version || (_owner && _owner->_generation != generation);
}

void NodeTimeline::gotoFrame(int frameIndex) {
    if (!_node || _frames.empty()) return;
    const long key = keyFrameAt(frameIndex);
    // The position is stored before onEnter, so a callback that replays the timeline leaves its
    // own newer position in place.
    _currentKey = key;
    _currentFrame = frameIndex;
    _positioned = true;
    const unsigned generation = _owner ? _owner->_generation : 0;
    const unsigned version = _version;
    // Before the first key frame the first one's value shows; it is entered as reached later.
    const long shown = std::max(key, 0L);
    RefPtr<Frame> frame(_frames[static_cast<size_t>(shown)]);
    frame->onEnter(frameAfter(shown), frameIndex);
    if (interrupted(generation, version)) return;
    applyTween(frameIndex);
}

void NodeTimeline::stepToFrame(int frameIndex) {
    if (!_node || _frames.empty()) return;
    if (!_positioned || frameIndex < _currentFrame) {
        gotoFrame(frameIndex);
        return;
    }
    // Standing still enters nothing again, so an event does not repeat.
    if (frameIndex == _currentFrame) return;
    const unsigned generation = _owner ? _owner->_generation : 0;
    const unsigned version = _version;
    // Standing at 3 with frames at 0, 5, 10 and 20, a step to 12 enters 5 and then 10, each with
    // its own index, and then tweens from 10 towards 20 at 0.2.
    for (size_t i = static_cast<size_t>(_currentKey + 1);
         i < _frames.size() && _frames[i]->getFrameIndex() <= frameIndex; ++i) {
        // Keeps the frame alive if its own callback removes it from the list.
        RefPtr<Frame> frame(_frames[i]);
        _currentKey = static_cast<long>(i);
        _currentFrame = frame->getFrameIndex();
        frame->onEnter(frameAfter(_currentKey), frame->getFrameIndex());
        if (interrupted(generation, version)) return;
    }
    _currentFrame = frameIndex;
    applyTween(frameIndex);
}

void NodeTimeline::applyTween(int frameIndex) {
    if (_currentKey < 0) return;
    Frame* from = _frames[static_cast<size_t>(_currentKey)];
    Frame* next = frameAfter(_currentKey);
    if (!next) return;
    // In double: indexes come from files and may lie far apart.
    const double span = static_cast<double>(next->getFrameIndex()) - from->getFrameIndex();
    const double into = static_cast<double>(frameIndex) - from->getFrameIndex();
    // The span is zero when two key frames share an index, and would divide by zero; at the key
    // frame itself, onEnter has already set the value.
    if (span <= 0 || into <= 0) return;
    from->apply(next, static_cast<float>(into / span));
}

}  // namespace engine
