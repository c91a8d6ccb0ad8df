/*
 * Implements the key frames that a node timeline runs against its bound node. Entering a frame
 * writes its exact value through onEnter; between two frames, apply eases the percentage and hands
 * it to onApply, which blends this frame's value with the next one's. Both reach the node through
 * the owning NodeTimeline, so a frame in an unbound timeline changes nothing on a node.
 * Visibility, z-order, texture and event frames have no blending step here and act on entry alone.
 * Event frames go to the ActionTimeline instead of the node.
 */
#include "engine/timeline/Frame.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/NodeTimeline.h"
#include "engine/timeline/TimelineTargets.h"

namespace engine {

namespace {

// A colour channel or opacity tweened with an ease that may overshoot, kept in 0..255.
uint8_t betweenBytes(uint8_t from, uint8_t to, float easedPercent) {
    // From 200 to 250 at 1.2 gives 260, stored as 255; from 50 to 0 at 1.2 gives -10, stored as 0.
    // Fractions are dropped: 10 to 20 at 0.55 gives 15.
    float value = from + (static_cast<float>(to) - from) * easedPercent;
    // Written as a negated comparison because every comparison with NaN is false. Converting NaN
    // or a negative value to uint8_t would be undefined.
    if (!(value > 0)) return 0;  // NaN included
    return static_cast<uint8_t>(std::min(value, 255.0f));
}

// Easing parameters that describe a cubic Bezier: four points.
constexpr size_t kBezierParams = 8;

}  // namespace

// ---------------------------------------------------------------- Frame

Node* Frame::getNode() const { return _timeline ? _timeline->getNode() : nullptr; }

// With tweening off, or after the last frame, nothing is written and the node keeps the value that
// onEnter gave it.
void Frame::apply(Frame* nextFrame, float percent) {
    if (!_tween || !nextFrame) return;
    // Easing happens once, here, so every onApply receives a percentage that is already eased and
    // must not ease it again.
    onApply(nextFrame, tweenPercent(percent));
}

// The result may lie outside 0..1 for easings that overshoot, which is why bytes are blended by
// betweenBytes.
float Frame::tweenPercent(float percent) const {
    if (_tweenType == tween::CUSTOM_EASING) {
        // Fewer than 8 values are replaced by null, so the easing code is never given an array too
        // short for four points.
        return tween::tweenTo(tween::CUSTOM_EASING, percent,
                              _easingParams.size() >= kBezierParams ? _easingParams.data() : nullptr);
    }
    return tween::tweenTo(_tweenType, percent, nullptr);
}

// Covers what all kinds share. _timeline is left out on purpose of ownership: a copy must not act
// through the original's node timeline.
void Frame::copyFrameProperties(const Frame* from) {
    _frameIndex = from->_frameIndex;
    _tween = from->_tween;
    _tweenType = from->_tweenType;
    _easingParams = from->_easingParams;
}

// ---------------------------------------------------------------- VisibleFrame

VisibleFrame* VisibleFrame::create() { return createObject<VisibleFrame>(); }

// The pattern of every clone below: shared properties first, then the kind's own fields. A field
// added to a kind must be added to its clone too, or copies lose it.
VisibleFrame* VisibleFrame::clone() const {
    VisibleFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_visible = _visible;
    return frame;
}

// Neither the next frame nor the current index matters; visibility switches at once and holds
// until another frame is entered.
void VisibleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setVisible(_visible);
}

// ---------------------------------------------------------------- PositionFrame

PositionFrame* PositionFrame::create() { return createObject<PositionFrame>(); }

// The copy starts from the key position, not from wherever the node currently stands.
PositionFrame* PositionFrame::clone() const {
    PositionFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_position = _position;
    return frame;
}

// Puts the node exactly on the key position, whatever the previous tween left.
void PositionFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setPosition(_position);
}

// Blends from the stored key value, not from the node's current position, so repeated calls do not
// build up error.
void PositionFrame::onApply(Frame* nextFrame, float p) {
    // Null for a next frame of another kind, as well as for null itself; the node then keeps its
    // value.
    auto* next = dynamic_cast<PositionFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    node->setPosition(Vec2(between(_position.x, next->_position.x, p), between(_position.y, next->_position.y, p)));
}

// ---------------------------------------------------------------- ScaleFrame

ScaleFrame* ScaleFrame::create() { return createObject<ScaleFrame>(); }

ScaleFrame* ScaleFrame::clone() const {
    ScaleFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_scaleX = _scaleX;
    frame->_scaleY = _scaleY;
    return frame;
}

void ScaleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setScale(_scaleX, _scaleY);
}

// One eased percentage drives both axes, so they start and finish together.
void ScaleFrame::onApply(Frame* nextFrame, float p) {
    auto* next = dynamic_cast<ScaleFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    node->setScale(between(_scaleX, next->_scaleX, p), between(_scaleY, next->_scaleY, p));
}

// ---------------------------------------------------------------- RotationSkewFrame

RotationSkewFrame* RotationSkewFrame::create() { return createObject<RotationSkewFrame>(); }

RotationSkewFrame* RotationSkewFrame::clone() const {
    RotationSkewFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_skewX = _skewX;
    frame->_skewY = _skewY;
    return frame;
}

// X and Y go through separate setters, so both calls are needed to reach the key value.
void RotationSkewFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) {
        node->setRotationSkewX(_skewX);
        node->setRotationSkewY(_skewY);
    }
}

// The two angles are blended as plain numbers, each on its own, with no wrapping done here.
void RotationSkewFrame::onApply(Frame* nextFrame, float p) {
    auto* next = dynamic_cast<RotationSkewFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    node->setRotationSkewX(between(_skewX, next->_skewX, p));
    node->setRotationSkewY(between(_skewY, next->_skewY, p));
}

// ---------------------------------------------------------------- ColorFrame

ColorFrame* ColorFrame::create() { return createObject<ColorFrame>(); }

ColorFrame* ColorFrame::clone() const {
    ColorFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_color = _color;
    return frame;
}

void ColorFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setColor(_color);
}

// Each channel is clamped and truncated separately: 255 to 0 at 0.5 gives 127. Since every call
// starts from the key colours, the dropped fractions do not accumulate.
void ColorFrame::onApply(Frame* nextFrame, float p) {
    auto* next = dynamic_cast<ColorFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    node->setColor(Color3B(betweenBytes(_color.r, next->_color.r, p), betweenBytes(_color.g, next->_color.g, p),
                           betweenBytes(_color.b, next->_color.b, p)));
}

// ---------------------------------------------------------------- AlphaFrame

AlphaFrame* AlphaFrame::create() { return createObject<AlphaFrame>(); }

AlphaFrame* AlphaFrame::clone() const {
    AlphaFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_alpha = _alpha;
    return frame;
}

// Writes the stored byte as it is; only the blend needs clamping.
void AlphaFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setOpacity(_alpha);
}

void AlphaFrame::onApply(Frame* nextFrame, float p) {
    auto* next = dynamic_cast<AlphaFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    // From 0 to 255 at 1.1 the sum is 280.5, so the opacity stays at 255 instead of wrapping round
    // to a faint value.
    node->setOpacity(betweenBytes(_alpha, next->_alpha, p));
}

// ---------------------------------------------------------------- AnchorPointFrame

AnchorPointFrame* AnchorPointFrame::create() { return createObject<AnchorPointFrame>(); }

AnchorPointFrame* AnchorPointFrame::clone() const {
    AnchorPointFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_anchorPoint = _anchorPoint;
    return frame;
}

void AnchorPointFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setAnchorPoint(_anchorPoint);
}

// Moves the anchor gradually, with the same type and node checks as the other blended kinds.
void AnchorPointFrame::onApply(Frame* nextFrame, float p) {
    auto* next = dynamic_cast<AnchorPointFrame*>(nextFrame);
    Node* node = getNode();
    if (!next || !node) return;
    node->setAnchorPoint(
        Vec2(between(_anchorPoint.x, next->_anchorPoint.x, p), between(_anchorPoint.y, next->_anchorPoint.y, p)));
}

// ---------------------------------------------------------------- ZOrderFrame

ZOrderFrame* ZOrderFrame::create() { return createObject<ZOrderFrame>(); }

ZOrderFrame* ZOrderFrame::clone() const {
    ZOrderFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_zOrder = _zOrder;
    return frame;
}

// Order is a whole number and changes in one step on entry; the tween flag makes no difference to
// it.
void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(_zOrder);
}

// ---------------------------------------------------------------- TextureFrame

TextureFrame* TextureFrame::create() { return createObject<TextureFrame>(); }

TextureFrame* TextureFrame::clone() const {
    TextureFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_textureName = _textureName;
    return frame;
}

// Works on any node that also implements TimelineTextureTarget, whatever its class. The cast gives
// null both for an unbound timeline and for a node without that interface, and the frame then does
// nothing.
void TextureFrame::onEnter(Frame*, int) {
    if (auto* target = dynamic_cast<TimelineTextureTarget*>(getNode())) target->setTimelineTexture(_textureName);
}

// ---------------------------------------------------------------- EventFrame

EventFrame* EventFrame::create() { return createObject<EventFrame>(); }

EventFrame* EventFrame::clone() const {
    EventFrame* frame = create();
    frame->copyFrameProperties(this);
    frame->_event = _event;
    return frame;
}

// The index test keeps an event from firing when its frame is entered while the timeline stands
// elsewhere: an event at 10 entered with current index 12 stays silent, and with 10 it fires. The
// node is not consulted, so an event does not depend on binding.
void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    if (currentFrameIndex != _frameIndex || !_timeline) return;
    // Keep this call last: the callback may replay or stop the timeline or remove its node, so
    // nothing here should touch the frame afterwards.
    if (ActionTimeline* owner = _timeline->getActionTimeline()) owner->emitFrameEvent(this);
}

}  // namespace engine
