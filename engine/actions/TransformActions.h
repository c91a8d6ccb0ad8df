#pragma once
// Interval actions on a node's position, scale, rotation and skew. "By" actions change the
// value by an amount, "To" actions move it to a value taken when the action starts from where the
// node is then. Every one sets exactly the end value on its last step.
//
// Position actions stack: each step adds its own motion to whatever else moved the node since the
// last step (another action, or game code dragging it), instead of overwriting it.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, const Vec2& delta);

protected:
    Vec2 _delta;
    Vec2 _start;     // start position, shifted by outside moves
    Vec2 _end;       // end position, shifted by outside moves
    Vec2 _previous;  // position this action set last
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

    bool init(float duration, const Vec2& position);

private:
    Vec2 _position;
};

// Jumps over `delta` in `jumps` arcs of the given height (a negative height jumps downwards).
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, const Vec2& delta, float height, int jumps);

protected:
    Vec2 _delta;
    float _height = 0;
    int _jumps = 1;
    Vec2 _start;     // start position, shifted by outside moves
    Vec2 _end;       // end position, shifted by outside moves
    Vec2 _previous;  // position this action set last
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

    bool init(float duration, const Vec2& position, float height, int jumps);

private:
    Vec2 _position;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// Moves along a cubic Bezier curve from the node's position; the points are relative to it.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, const BezierConfig& config);

protected:
    BezierConfig _config;  // relative to _start
    Vec2 _start;
    Vec2 _end;
    Vec2 _previous;
};

// The same with absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

    bool init(float duration, const BezierConfig& config);

private:
    BezierConfig _absolute;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float scaleX, float scaleY);

protected:
    float _endX = 1, _endY = 1;
    float _startX = 1, _startY = 1;
};

// Multiplies the scale.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;  // null when a factor is 0
    void startWithTarget(Node* target) override;

    bool init(float duration, float scaleX, float scaleY);

private:
    float _byX = 1, _byY = 1;
};

// Degrees, clockwise. The one-angle forms set the rotation; the two-angle forms set the X and Y
// rotation skews.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // null
    // Takes the shorter way round (at most 180 degrees) and ends exactly on the angle given.
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float angleX, float angleY, bool uniform);

private:
    float _endX = 0, _endY = 0;
    float _diffX = 0, _diffY = 0;
    bool _uniform = true;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float delta);
    static RotateBy* create(float duration, float deltaX, float deltaY);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float deltaX, float deltaY, bool uniform);

private:
    float _deltaX = 0, _deltaY = 0;
    float _startX = 0, _startY = 0;
    bool _uniform = true;
};

// Degrees.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    SkewTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float skewX, float skewY);

protected:
    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

    bool init(float duration, float deltaX, float deltaY);

private:
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace engine
