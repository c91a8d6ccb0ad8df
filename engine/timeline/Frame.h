#pragma once
// Key frames of the UI editor's frame timeline. A key frame belongs to one node timeline and
// sets one property of that timeline's node when the timeline reaches it. Continuous kinds
// (position, scale, rotation skew, colour, alpha, anchor point) with tween on also move the
// property towards the next key frame in between, through the frame's easing; the discrete kinds
// (visibility, z-order, texture, event, inner action) change only at their own frame.
//
// Easing: the tween type follows the usual numbering of engine/actions/Tween.h (0 linear, 1 to
// 30 the In, Out and InOut curves, -1 a custom cubic Bezier through the easing parameters x0, y0,
// x1, y1, x2, y2, x3, y3, read as the editor draws it: x is time, y is progress, so the eased
// value at time t is the y of the curve's point whose x is t). A custom easing with fewer than
// eight parameters is linear.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;
class NodeTimeline;

class Frame : public Ref {
public:
    virtual Frame* clone() const = 0;

    // The timeline has reached this key frame: the frame applies its value to the bound node.
    // `nextFrame` is the following key frame of the same node timeline (null for the last).
    // `currentFrameIndex` is the frame the timeline stands at: this frame's own index when the
    // timeline arrives at it while playing; another index when the timeline jumped into this
    // frame's span (or stands before the first key frame, whose value then shows). Frames that
    // act once (events, inner actions) act only when the two are equal.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    // Between this key frame and the next, `percent` of the way (0 to 1): applies the eased
    // in-between value. Nothing happens with tween off, without a next frame, or for discrete kinds.
    void apply(Frame* nextFrame, float percent);
    // The eased progress for this frame's tween type and easing parameters.
    float tweenPercent(float percent) const;

    int getFrameIndex() const { return _frameIndex; }
    void setFrameIndex(int index) { _frameIndex = index; }
    bool isTween() const { return _tween; }
    void setTween(bool tween) { _tween = tween; }
    int getTweenType() const { return _tweenType; }
    void setTweenType(int type) { _tweenType = type; }
    const std::vector<float>& getEasingParams() const { return _easingParams; }
    void setEasingParams(const std::vector<float>& params) { _easingParams = params; }

    // The node timeline that holds the frame (set when it is added), and that timeline's node.
    NodeTimeline* getTimeline() const { return _timeline; }
    void setTimeline(NodeTimeline* timeline) { _timeline = timeline; }
    Node* getNode() const;

protected:
    Frame() = default;
    // Applies the value `easedPercent` of the way to `nextFrame` (a frame of the same kind).
    virtual void onApply(Frame* nextFrame, float easedPercent) {}
    // Copies index, tween flag, tween type and easing parameters (what every clone shares).
    void copyFrameProperties(const Frame* from);
    // The tweened value between two numbers.
    static float between(float from, float to, float easedPercent) { return from + (to - from) * easedPercent; }

    int _frameIndex = 0;
    bool _tween = true;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    NodeTimeline* _timeline = nullptr;  // not retained: the timeline owns its frames
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    bool init() { return true; }
    VisibleFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    bool isVisible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }

private:
    bool _visible = true;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    bool init() { return true; }
    PositionFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getX() const { return _position.x; }
    float getY() const { return _position.y; }
    void setX(float x) { _position.x = x; }
    void setY(float y) { _position.y = y; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    Vec2 _position;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    bool init() { return true; }
    ScaleFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    void setScale(float scale) { _scaleX = _scaleY = scale; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    float _scaleX = 1, _scaleY = 1;
};

// Rotation skews in degrees (a plain rotation has both equal).
class RotationSkewFrame : public Frame {
public:
    static RotationSkewFrame* create();
    bool init() { return true; }
    RotationSkewFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }
    void setSkewX(float degrees) { _skewX = degrees; }
    void setSkewY(float degrees) { _skewY = degrees; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    float _skewX = 0, _skewY = 0;
};

// The node's colour (the three channels; opacity is the alpha frame's).
class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    bool init() { return true; }
    ColorFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    const Color3B& getColor() const { return _color; }
    void setColor(const Color3B& color) { _color = color; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    Color3B _color = Color3B::WHITE;
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    bool init() { return true; }
    AlphaFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    uint8_t getAlpha() const { return _alpha; }
    void setAlpha(uint8_t alpha) { _alpha = alpha; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    uint8_t _alpha = 255;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    bool init() { return true; }
    AnchorPointFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchor) { _anchorPoint = anchor; }

protected:
    void onApply(Frame* nextFrame, float easedPercent) override;

private:
    Vec2 _anchorPoint;
};

// The node's local z-order.
class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();
    bool init() { return true; }
    ZOrderFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    int getZOrder() const { return _zOrder; }
    void setZOrder(int z) { _zOrder = z; }

private:
    int _zOrder = 0;
};

// The node's image, through TimelineTextureTarget (nodes without it are left alone).
class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    bool init() { return true; }
    TextureFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    const std::string& getTextureName() const { return _textureName; }
    void setTextureName(const std::string& name) { _textureName = name; }

private:
    std::string _textureName;
};

// Reports its event to the action timeline's frame-event callback when the timeline reaches it.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    bool init() { return true; }
    EventFrame* clone() const override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;

    const std::string& getEvent() const { return _event; }
    void setEvent(const std::string& event) { _event = event; }

private:
    std::string _event;
};

}  // namespace engine
