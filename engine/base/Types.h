/*
 * Small value types for points, sizes, rectangles and colours, copied freely and owning nothing.
 * Rect is built from a Vec2 origin and a Size, and its tests and combinations all go through the
 * min and max getters. The three colour types convert into one another through explicit
 * constructors, so a change of precision or a lost alpha shows at the call. Equality is exact on
 * floats throughout; fuzzyEquals is the one comparison with a tolerance.
 */
#pragma once
// Geometry and colour value types shared by the whole engine.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
inline float degreesToRadians(float d) { return d * kPi / 180.0f; }
inline float radiansToDegrees(float r) { return r * 180.0f / kPi; }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison: results of arithmetic that differ in the last bit are unequal. Use
    // fuzzyEquals for computed positions.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    bool equals(const Vec2& o) const { return *this == o; }
    // The tolerance applies to each axis separately, so it accepts a square around the point: with
    // var 1, an offset of (1, 1) passes although its length is about 1.41.
    bool fuzzyEquals(const Vec2& o, float var) const {
        return std::fabs(x - o.x) <= var && std::fabs(y - o.y) <= var;
    }
    bool isZero() const { return x == 0 && y == 0; }
    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; compare against a squared limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when o lies counter-clockwise from this vector, negative when clockwise, zero when
    // parallel: (1, 0) cross (0, 1) is 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 getNormalized() const {
        float l = length();
        // A zero vector has no direction and comes back unchanged, which avoids dividing by zero.
        // Callers can't count on a result of length 1.
        return l == 0 ? *this : Vec2(x / l, y / l);
    }
    void normalize() { *this = getNormalized(); }
    // Angle of the vector in radians, in (-pi, pi].
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle from this vector to another, radians.
    float getAngle(const Vec2& o) const {
        // For unit vectors the cross product is the sine and the dot product the cosine of the
        // angle between them, so atan2 gives it with its sign. From (1, 0) to (0, 1) that is
        // atan2(1, 0), or pi/2; the other way round it is -pi/2.
        Vec2 a = getNormalized(), b = o.getNormalized();
        float angle = std::atan2(a.cross(b), a.dot(b));
        // Rounding leaves tiny angles between parallel vectors; they are snapped to zero.
        return std::fabs(angle) < 1e-7f ? 0.0f : angle;
    }
    Vec2 getMidpoint(const Vec2& o) const { return {(x + o.x) / 2, (y + o.y) / 2}; }
    // t is not clamped: values outside 0 to 1 extrapolate along the line.
    Vec2 lerp(const Vec2& o, float t) const { return *this * (1 - t) + o * t; }
    // A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
    Vec2 getPerp() const { return {-y, x}; }
    // Rotates around a pivot by an angle in radians (counter-clockwise).
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const {
        // Work relative to the pivot, rotate, then move back. Turning (2, 1) around (1, 1) by pi/2
        // takes d from (1, 0) to (0, 1), giving (1, 2) up to rounding.
        Vec2 d = *this - pivot;
        float c = std::cos(angle), s = std::sin(angle);
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    static Vec2 forAngle(float a) { return {std::cos(a), std::sin(a)}; }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
using Point = Vec2;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    bool equals(const Size& o) const { return *this == o; }
    explicit operator Vec2() const { return {width, height}; }
    static const Size ZERO;
};

// The getters assume that width and height are not negative; otherwise max falls below min and the
// tests below give wrong answers.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator==(const Rect& o) const { return equals(o); }
    bool operator!=(const Rect& o) const { return !equals(o); }
    // Closed on all four edges: a point on the border is inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as intersecting.
    bool intersectsRect(const Rect& r) const {
        // Two rectangles miss each other only if one ends before the other starts on some axis, so
        // the four separations are tested and negated.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle still counts as a point at its origin. Merging into Rect::ZERO
        // therefore stretches the result to (0, 0); start from the first real rectangle instead.
        float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
        float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
    void merge(const Rect& r) { *this = unionWithRect(r); }
    // The common part; a zero rectangle when they do not overlap.
    Rect intersection(const Rect& r) const {
        float minX = std::max(getMinX(), r.getMinX()), minY = std::max(getMinY(), r.getMinY());
        float maxX = std::min(getMaxX(), r.getMaxX()), maxY = std::min(getMaxY(), r.getMaxY());
        // The strict comparison keeps touching rectangles: x ranges 0 to 10 and 10 to 20 give zero
        // width at x = 10, not the default rectangle at the origin.
        if (maxX < minX || maxY < minY) return {};
        return {minX, minY, maxX - minX, maxY - minY};
    }
    static const Rect ZERO;
};

// Declared early because Color3B's constructors name them; those bodies stand at the end, where
// both types are complete.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

struct Color4B {
    // Alpha defaults to 0, so a default Color4B is transparent and not equal to BLACK.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    explicit Color4B(const Color4F& c);
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Color3B carries no alpha, so the result is opaque unless the caller passes one.
    explicit constexpr Color4F(const Color3B& c, float a_ = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    explicit constexpr Color4F(const Color4B& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
    static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

inline uint8_t colorFloatToByte(float v) {
    // Clamping comes first because converting an out-of-range float to a byte is undefined. Adding
    // 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Alpha is dropped, not multiplied into the channels.
inline Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
inline Color3B::Color3B(const Color4F& c)
    : r(colorFloatToByte(c.r)), g(colorFloatToByte(c.g)), b(colorFloatToByte(c.b)) {}
inline Color4B::Color4B(const Color4F& c)
    : r(colorFloatToByte(c.r)), g(colorFloatToByte(c.g)), b(colorFloatToByte(c.b)), a(colorFloatToByte(c.a)) {}

}  // namespace engine
