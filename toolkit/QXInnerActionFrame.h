#pragma once
// The key frame of a layout timeline that starts a nested layout's own animation. When the outer
// timeline stands on the frame's index and the bound node is a nested layout (a
// TimelineInnerActionTarget with a timeline), the frame copies the nested layout's timeline, lets
// the nested layout run the copy and plays it as the engine's inner-action frame says: paused at
// the single frame, or its range (the name "-- ALL --" is the whole nested timeline) cut to what
// is left of the outer timeline, looping or once. The nested layout's own timeline stays at frame 0.
//
// Entering the frame again (the outer timeline looped or was sent back) first stops the copy that
// this frame started before, when it still runs, so copies do not pile up on the nested layout.
#include "engine/base/Ref.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/InnerActionFrame.h"

class QXInnerActionFrame : public engine::InnerActionFrame {
public:
    static QXInnerActionFrame* create();
    bool init() { return true; }
    // Type, single frame, name or indexes and the common frame properties.
    QXInnerActionFrame* clone() const override;
    void onEnter(engine::Frame* nextFrame, int currentFrameIndex) override;

private:
    engine::RefPtr<engine::ActionTimeline> _startedCopy;  // the copy this frame started last
};
