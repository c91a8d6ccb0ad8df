#pragma once
// Reads the frame timeline of the UI editor's newer layout format from its JSON content object:
//
//   content."Animation"       "Duration" (frames; below 1: no timeline), "Speed", "Timelines"
//   content."AnimationList"   named ranges: "Name", "StartIndex", "EndIndex"
//   node timeline             "ActionTag", "Property" (the frame kind), "Frames"
//   frame                     "FrameIndex", "Tween" (true), "EasingData"."Type", "Points" (next to
//                             "EasingData": the custom easing's x, y pairs, read only with it)
//
// Frame kinds by "Property" (exact): "VisibleForFrame", "Position", "Scale", "RotationSkew",
// "CColor", "FrameEvent", "FileData", "Alpha", "AnchorPoint", "ZOrder", "ActionValue"; frames of
// any other property are skipped. X and Y values are rounded to hundredths toward zero. Member
// names match without regard to case and missing members take their defaults; missing arrays
// count as empty.
//
// The reader makes engine timelines and inner-action frames; a subclass that overrides the two
// factories makes its own kinds (the toolkit's timeline does). Reading touches only the
// document and the file utilities' path resolution.
#include <string>

namespace engine {

struct Json;
class ActionTimeline;
class Frame;
class InnerActionFrame;
class NodeTimeline;

class ActionTimelineReader {
public:
    virtual ~ActionTimelineReader() = default;

    // From the content object that holds "Animation" and "AnimationList"; null when it has no
    // timeline. The timeline returned is in the deferred-release pool.
    ActionTimeline* createFromContent(const Json* content) const;
    // The same from the two members themselves (either may be null).
    ActionTimeline* createFromJson(const Json* animation, const Json* animationList) const;

    // One node timeline with its frames (in the deferred-release pool); null for a null object.
    NodeTimeline* readTimeline(const Json* timelineObject) const;
    // One frame of the kind that "Property" names (index, tween and easing set); null for a kind
    // not in the table.
    Frame* readFrame(const std::string& property, const Json* frameObject) const;

    Frame* readVisibleFrame(const Json* frameObject) const;
    Frame* readPositionFrame(const Json* frameObject) const;
    Frame* readScaleFrame(const Json* frameObject) const;
    Frame* readRotationSkewFrame(const Json* frameObject) const;
    Frame* readColorFrame(const Json* frameObject) const;
    Frame* readEventFrame(const Json* frameObject) const;
    Frame* readTextureFrame(const Json* frameObject) const;
    Frame* readAlphaFrame(const Json* frameObject) const;
    Frame* readAnchorPointFrame(const Json* frameObject) const;
    Frame* readZOrderFrame(const Json* frameObject) const;
    Frame* readInnerActionFrame(const Json* frameObject) const;
    // With "EasingData": the tween type, then the easing parameters from "Points".
    void readFrameEasingData(Frame* frame, const Json* frameObject) const;

    // Times 100, truncated toward zero, divided by 100 (12.345 gives 12.34, -7.891 gives -7.89).
    static float roundValue(float value);

protected:
    virtual ActionTimeline* newTimeline() const;
    virtual InnerActionFrame* newInnerActionFrame() const;
};

}  // namespace engine
