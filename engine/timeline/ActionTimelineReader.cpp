/*
 * Builds an ActionTimeline from a parsed JSON layout. Control runs downward: the content object
 * yields the timeline's own settings and named ranges, then each node timeline picks one frame
 * reader by its property, and that reader turns every frame object into a typed Frame. Index,
 * tween flag and easing are common to the kinds, so they are set in one place after the kind's
 * reader has run. The reader keeps no state between calls; objects are handed upward by return
 * value, and null means there is nothing to add.
 */
#include "engine/timeline/ActionTimelineReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/InnerActionFrame.h"
#include "engine/timeline/NodeTimeline.h"

namespace engine {

namespace {

// A string member; "" when absent or not a string.
std::string stringOf(const Json* object, const char* name) {
    // The second test is needed because building a std::string from a null pointer is undefined.
    const char* value = Json_getString(object, name, "");
    return value ? value : "";
}

// Used for X and Y members alike; an absent one gives 0.
float roundedOf(const Json* object, const char* name) {
    return ActionTimelineReader::roundValue(Json_getFloat(object, name, 0));
}

// Iterates the children of an array member (none when it is absent).
template <class Fn>
void forEachItem(const Json* object, const char* name, Fn fn) {
    // Looks the array up by name in its parent, unlike the loop in createFromJson, which already
    // holds the list itself.
    const Json* array = Json_getItem(object, name);
    if (!array) return;
    for (const Json* item = array->child; item; item = item->next) fn(item);
}

}  // namespace

// Truncation works the same way on both signs: 0.999 becomes 99.9, then 99, then 0.99, while
// anything nearer to zero than 0.01 ends as zero.
float ActionTimelineReader::roundValue(float value) { return std::trunc(value * 100.0f) / 100.0f; }

// Overridden by a subclass to supply its own timeline type; createFromJson accepts null from it
// and gives up.
ActionTimeline* ActionTimelineReader::newTimeline() const { return ActionTimeline::create(); }

// The one frame kind made through a factory. The read methods are not virtual, so this is where a
// subclass changes the frame type.
InnerActionFrame* ActionTimelineReader::newInnerActionFrame() const { return InnerActionFrame::create(); }

ActionTimeline* ActionTimelineReader::createFromContent(const Json* content) const {
    return createFromJson(Json_getItem(content, "Animation"), Json_getItem(content, "AnimationList"));
}

// Settings come first, then the named ranges, then the node timelines, so each addTimeline call
// works on a timeline whose duration is set.
ActionTimeline* ActionTimelineReader::createFromJson(const Json* animation, const Json* animationList) const {
    const int duration = Json_getInt(animation, "Duration", 0);
    // An absent "Duration" reads as 0 and also ends here, before any object has been made.
    if (duration < 1) return nullptr;
    ActionTimeline* timeline = newTimeline();
    if (!timeline) return nullptr;
    // Also moves the end of the play range to this frame.
    timeline->setDuration(duration);
    timeline->setTimeSpeed(Json_getFloat(animation, "Speed", 1.0f));
    // The list is optional. Where two items share a name, the earlier one stays, so document order
    // matters. Indices are passed on without being compared with the duration.
    if (animationList) {
        for (const Json* item = animationList->child; item; item = item->next) {
            timeline->addAnimationInfo(AnimationInfo(stringOf(item, "Name"), Json_getInt(item, "StartIndex", 0),
                                                     Json_getInt(item, "EndIndex", 0)));
        }
    }
    // Each node timeline arrives with its action tag and frames already set, so it is grouped
    // under its final tag straight away.
    forEachItem(animation, "Timelines", [&](const Json* object) {
        if (NodeTimeline* nodeTimeline = readTimeline(object)) timeline->addTimeline(nodeTimeline);
    });
    return timeline;
}

namespace {

using FrameReader = Frame* (ActionTimelineReader::*)(const Json*) const;

// The reader of the frame kind that a "Property" names; null for a kind not in the table.
FrameReader frameReaderOf(std::string_view property) {
    // A new frame kind needs a row here as well as its read method; without the row, its frames
    // are skipped. The table holds member pointers, so a reader object is supplied at the call.
    static const struct {
        const char* property;
        FrameReader read;
    } kKinds[] = {
        {"VisibleForFrame", &ActionTimelineReader::readVisibleFrame},
        {"Position", &ActionTimelineReader::readPositionFrame},
        {"Scale", &ActionTimelineReader::readScaleFrame},
        {"RotationSkew", &ActionTimelineReader::readRotationSkewFrame},
        {"CColor", &ActionTimelineReader::readColorFrame},
        {"FrameEvent", &ActionTimelineReader::readEventFrame},
        {"FileData", &ActionTimelineReader::readTextureFrame},
        {"Alpha", &ActionTimelineReader::readAlphaFrame},
        {"AnchorPoint", &ActionTimelineReader::readAnchorPointFrame},
        {"ZOrder", &ActionTimelineReader::readZOrderFrame},
        {"ActionValue", &ActionTimelineReader::readInnerActionFrame},
    };
    // string_view compares contents, so "Position" matches and "position" does not, although
    // member names ignore case.
    for (const auto& kind : kKinds)
        if (property == kind.property) return kind.read;
    return nullptr;
}

// One frame by the kind's reader, with index, tween and easing set.
Frame* readFrameWith(const ActionTimelineReader& reader, FrameReader read, const Json* frameObject) {
    // Null stands for an unknown property; the caller then adds no frame.
    if (!read) return nullptr;
    Frame* frame = (reader.*read)(frameObject);
    if (!frame) return nullptr;
    // Set before the frame is returned, so it already has its place in time when readTimeline adds
    // it.
    frame->setFrameIndex(Json_getInt(frameObject, "FrameIndex", 0));
    frame->setTween(jsonGetBool(frameObject, "Tween", true));
    reader.readFrameEasingData(frame, frameObject);
    return frame;
}

}  // namespace

// An unknown property still yields a node timeline with its tag, only without frames.
NodeTimeline* ActionTimelineReader::readTimeline(const Json* timelineObject) const {
    if (!timelineObject) return nullptr;
    NodeTimeline* timeline = NodeTimeline::create();
    timeline->setActionTag(Json_getInt(timelineObject, "ActionTag", 0));
    const char* property = Json_getString(timelineObject, "Property", "");
    // Looked up once, since all frames of a node timeline share its property.
    const FrameReader read = frameReaderOf(property ? property : "");
    forEachItem(timelineObject, "Frames", [&](const Json* frameObject) {
        if (Frame* frame = readFrameWith(*this, read, frameObject)) timeline->addFrame(frame);
    });
    return timeline;
}

Frame* ActionTimelineReader::readFrame(const std::string& property, const Json* frameObject) const {
    return readFrameWith(*this, frameReaderOf(property), frameObject);
}

// Without "EasingData" the frame keeps the tween type and parameters it was created with.
void ActionTimelineReader::readFrameEasingData(Frame* frame, const Json* frameObject) const {
    const Json* easing = Json_getItem(frameObject, "EasingData");
    if (!easing) return;
    frame->setTweenType(Json_getInt(easing, "Type", 0));
    // Taken from the frame object, not from the easing object.
    const Json* points = Json_getItem(frameObject, "Points");
    if (!points) return;
    std::vector<float> params;
    // Two floats per point, flattened as x0, y0, x1, y1. Four points give the 8 values that
    // Frame::tweenPercent requires before it passes them to a custom easing.
    params.reserve(static_cast<size_t>(points->size) * 2);
    for (const Json* point = points->child; point; point = point->next) {
        params.push_back(Json_getFloat(point, "X", 0));
        params.push_back(Json_getFloat(point, "Y", 0));
    }
    frame->setEasingParams(params);
}

Frame* ActionTimelineReader::readVisibleFrame(const Json* frameObject) const {
    VisibleFrame* frame = VisibleFrame::create();
    frame->setVisible(jsonGetBool(frameObject, "Value", true));
    return frame;
}

Frame* ActionTimelineReader::readPositionFrame(const Json* frameObject) const {
    PositionFrame* frame = PositionFrame::create();
    frame->setPosition(Vec2(roundedOf(frameObject, "X"), roundedOf(frameObject, "Y")));
    return frame;
}

// An absent axis reads as 0, not as the neutral scale 1.
Frame* ActionTimelineReader::readScaleFrame(const Json* frameObject) const {
    ScaleFrame* frame = ScaleFrame::create();
    frame->setScaleX(roundedOf(frameObject, "X"));
    frame->setScaleY(roundedOf(frameObject, "Y"));
    return frame;
}

Frame* ActionTimelineReader::readRotationSkewFrame(const Json* frameObject) const {
    RotationSkewFrame* frame = RotationSkewFrame::create();
    frame->setSkewX(roundedOf(frameObject, "X"));
    frame->setSkewY(roundedOf(frameObject, "Y"));
    return frame;
}

Frame* ActionTimelineReader::readColorFrame(const Json* frameObject) const {
    ColorFrame* frame = ColorFrame::create();
    // An absent channel counts as 255, so a colour with no members is white. Channels are expected
    // in 0..255, as the casts keep only the low eight bits.
    const Json* color = Json_getItem(frameObject, "Color");
    frame->setColor(Color3B(static_cast<uint8_t>(Json_getInt(color, "R", 255)),
                            static_cast<uint8_t>(Json_getInt(color, "G", 255)),
                            static_cast<uint8_t>(Json_getInt(color, "B", 255))));
    return frame;
}

Frame* ActionTimelineReader::readEventFrame(const Json* frameObject) const {
    EventFrame* frame = EventFrame::create();
    // Only stored here; the text takes effect when the frame is entered and passed to the
    // frame-event callback.
    frame->setEvent(stringOf(frameObject, "Value"));
    return frame;
}

Frame* ActionTimelineReader::readTextureFrame(const Json* frameObject) const {
    TextureFrame* frame = TextureFrame::create();
    const Json* file = Json_getItem(frameObject, "TextureFile");
    // A "Normal" file is resolved to a full path now, at reading time. Any other type, an absent
    // one included, stores the "Plist" text as it stands.
    if (stringOf(file, "Type") == "Normal") {
        frame->setTextureName(FileUtils::getInstance()->fullPathForFilename(stringOf(file, "Path")));
    } else {
        frame->setTextureName(stringOf(file, "Plist"));
    }
    return frame;
}

Frame* ActionTimelineReader::readAlphaFrame(const Json* frameObject) const {
    AlphaFrame* frame = AlphaFrame::create();
    // Fully opaque when absent.
    frame->setAlpha(static_cast<uint8_t>(Json_getInt(frameObject, "Value", 255)));
    return frame;
}

Frame* ActionTimelineReader::readAnchorPointFrame(const Json* frameObject) const {
    AnchorPointFrame* frame = AnchorPointFrame::create();
    // Hundredths are coarse for an anchor: 0.555 is kept as 0.55.
    frame->setAnchorPoint(Vec2(roundedOf(frameObject, "X"), roundedOf(frameObject, "Y")));
    return frame;
}

Frame* ActionTimelineReader::readZOrderFrame(const Json* frameObject) const {
    ZOrderFrame* frame = ZOrderFrame::create();
    frame->setZOrder(Json_getInt(frameObject, "Value", 0));
    return frame;
}

Frame* ActionTimelineReader::readInnerActionFrame(const Json* frameObject) const {
    InnerActionFrame* frame = newInnerActionFrame();
    // A factory may decline; readFrameWith passes the null on and the frame is left out.
    if (!frame) return nullptr;
    const std::string type = stringOf(frameObject, "InnerActionType");
    // SingleFrame is the fallback for an absent or unknown type.
    frame->setInnerActionType(type == "LoopAction"     ? InnerActionType::LoopAction
                              : type == "NoLoopAction" ? InnerActionType::NoLoopAction
                                                       : InnerActionType::SingleFrame);
    // Read for every type, though its name ties it to SingleFrame.
    frame->setSingleFrameIndex(Json_getInt(frameObject, "SingleFrameIndex", 0));
    // The editor writes the member with this spelling.
    const char* name = Json_getString(frameObject, "CurrentAniamtionName", ActionTimeline::kAllAnimationsName);
    // An absent name has already become kAllAnimationsName, the whole timeline; the test covers a
    // null result only.
    frame->setAnimationName(name ? name : "");
    return frame;
}

}  // namespace engine
