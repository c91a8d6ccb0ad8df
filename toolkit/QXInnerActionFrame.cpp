/*
 * Starts a copy of the nested layout's timeline on the bound node and keeps a reference to it, so
 * that the next entry can stop it.
 */
#include "toolkit/QXInnerActionFrame.h"

#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"

using namespace engine;

QXInnerActionFrame* QXInnerActionFrame::create() { return createObject<QXInnerActionFrame>(); }

QXInnerActionFrame* QXInnerActionFrame::clone() const {
    QXInnerActionFrame* frame = create();
    frame->copyInnerActionProperties(this);
    return frame;
}

void QXInnerActionFrame::onEnter(Frame*, int currentFrameIndex) {
    ActionTimeline* nested = innerTimelineToPlay(currentFrameIndex);
    if (!nested) return;
    RefPtr<Node> node(getNode());
    // A copy whose target is no longer this node is left alone.
    if (_startedCopy && _startedCopy->getTarget() == node.get()) node->stopAction(_startedCopy.get());
    ActionTimeline* copy = nested->clone();
    _startedCopy = copy;
    node->runAction(copy);
    playInner(copy);
}
