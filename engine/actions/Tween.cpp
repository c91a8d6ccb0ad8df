/*
 * Turns linear progress t into eased progress, one pure function per curve, with nothing kept
 * between calls. tweenTo picks a curve by its number, and its custom case goes through bezierEase,
 * which solves for the curve parameter before reading the result. Curves whose formula could miss
 * 0 or 1 return t itself at the ends, so an action driven by them lands on its end value. The
 * in-out forms double t and join two half-height pieces at 0.5.
 */
#include "engine/actions/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPiF = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;
// With this value backEaseIn dips to about -0.1 near t = 0.42 before it rises.
constexpr float kBackOvershoot = 1.70158f;

// t^r that stays finite for negative t (mirrored), so an ease of an overshooting ease is defined.
float signedPow(float t, float r) { return t < 0 ? -std::pow(-t, r) : std::pow(t, r); }

// sqrt of a value that rounding or extrapolation may push just below 0.
float safeSqrt(float v) { return std::sqrt(std::max(v, 0.0f)); }

// The comparison is exact on purpose: only the true ends bypass the formulas, while values just
// beside them are still eased. Without it expoEaseIn(0) would give 2^-10, about 0.001, instead of
// 0.
bool isEnd(float t) { return t == 0 || t == 1; }

// Four parabolas of equal curvature, 7.5625 = 2.75 * 2.75, which meet at height 1. The second has
// its low point 0.75 at t = 1.5 / 2.75 and is back at 0.25 + 0.75 = 1 when t = 2 / 2.75. Changing
// one constant alone opens a jump between the pieces.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The elastic curves divide by the period, so zero, negative and NaN values fall back to the
// default.
float validPeriod(float period) { return period > 0 ? period : kDefaultElasticPeriod; }

}  // namespace

float linear(float t) { return t; }

float easeIn(float t, float rate) { return isEnd(t) ? t : signedPow(t, rate); }
float easeOut(float t, float rate) { return isEnd(t) ? t : signedPow(t, 1 / rate); }
// With rate 2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.5 * 0.25 = 0.875. Past t
// = 1 the base 2 - t turns negative, and signedPow carries the curve above 1.
float easeInOut(float t, float rate) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return 0.5f * signedPow(t, rate);
    return 1.0f - 0.5f * signedPow(2 - t, rate);
}

float sineEaseIn(float t) { return isEnd(t) ? t : 1 - std::cos(t * kHalfPi); }
float sineEaseOut(float t) { return isEnd(t) ? t : std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return isEnd(t) ? t : -0.5f * (std::cos(kPiF * t) - 1); }

// Plain products are exact at 0 and 1, so the power ease-ins need no isEnd test.
float quadEaseIn(float t) { return t * t; }
float quadEaseOut(float t) { return -t * (t - 2); }
float quadEaseInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t) {
    if (isEnd(t)) return t;
    t -= 1;
    return t * t * t + 1;
}
float cubicEaseInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    // Measures from the end, so t runs from -1 to 0 here: an input of 0.75 becomes -0.5 and gives
    // 0.5 * (-0.125 + 2) = 0.9375.
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float quartEaseIn(float t) { return t * t * t * t; }
float quartEaseOut(float t) {
    if (isEnd(t)) return t;
    t -= 1;
    // An even power loses the sign of t - 1, hence the negation that the cubic and quintic forms
    // do without.
    return -(t * t * t * t - 1);
}
float quartEaseInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t;
    t -= 2;
    return -0.5f * (t * t * t * t - 2);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t) {
    if (isEnd(t)) return t;
    t -= 1;
    return t * t * t * t * t + 1;
}
float quintEaseInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

float expoEaseIn(float t) { return isEnd(t) ? t : std::pow(2.0f, 10 * (t - 1)); }
float expoEaseOut(float t) { return isEnd(t) ? t : 1 - std::pow(2.0f, -10 * t); }
float expoEaseInOut(float t) {
    if (isEnd(t)) return t;
    // Both branches approach 0.5 at the middle, as 2^0 is 1 in each.
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (t * 2 - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t * 2 - 1)));
}

// Beyond t = 1 the root's argument is negative, so safeSqrt holds the result at 1 instead of
// giving NaN.
float circEaseIn(float t) { return isEnd(t) ? t : 1 - safeSqrt(1 - t * t); }
float circEaseOut(float t) {
    if (isEnd(t)) return t;
    t -= 1;
    return safeSqrt(1 - t * t);
}
float circEaseInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2;
    if (t < 1) return -0.5f * (safeSqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5f * (safeSqrt(1 - t * t) + 1);
}

float elasticEaseIn(float t, float period) {
    if (isEnd(t)) return t;
    period = validPeriod(period);
    // A quarter period of phase puts the sine at -1 where the shifted t is 0, so the formula
    // reaches 1 at the end of the ease-in and 0 at the start of the ease-out.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
}
float elasticEaseOut(float t, float period) {
    if (isEnd(t)) return t;
    period = validPeriod(period);
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}
float elasticEaseInOut(float t, float period) {
    if (isEnd(t)) return t;
    period = validPeriod(period);
    float s = period / 4;
    // Time now runs from -1 to 1 with the swing strongest at 0, where both branches give 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

float backEaseIn(float t) {
    if (isEnd(t)) return t;
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}
float backEaseOut(float t) {
    if (isEnd(t)) return t;
    const float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float backEaseInOut(float t) {
    if (isEnd(t)) return t;
    // Each half is drawn at half height, so the larger factor keeps the overshoot near 0.1.
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}

// The ease-out turned round in both time and value.
float bounceEaseIn(float t) { return isEnd(t) ? t : 1 - bounceTime(1 - t); }
float bounceEaseOut(float t) { return isEnd(t) ? t : bounceTime(t); }
float bounceEaseInOut(float t) {
    if (isEnd(t)) return t;
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

namespace {

// Double precision, because bezierEase's tolerance of 1e-10 is finer than a float can resolve near
// 1.
double cubicAt(double a, double b, double c, double d, double s) {
    double u = 1 - s;
    return u * u * u * a + 3 * s * u * u * b + 3 * s * s * u * c + s * s * s * d;
}

// Derivative of cubicAt with respect to s, the divisor in the Newton step.
double cubicSlope(double a, double b, double c, double d, double s) {
    double u = 1 - s;
    return 3 * u * u * (b - a) + 6 * u * s * (c - b) + 3 * s * s * (d - c);
}

// The editor's custom curve maps time (x) to progress (y): find the curve parameter s whose x is
// the time t, then give that point's y. With every x in [0, 1] (clamped so) x rises with s, so
// Newton's method from s = t usually lands in a few steps; where the slope vanishes or a step
// leaves [0, 1], bisection finishes the job.
float bezierEase(const float* p, float t) {
    // Points are x, y pairs: even indices hold times, odd ones progress. Only the times are
    // clamped, so a curve may still overshoot in y.
    const double x0 = std::clamp(p[0], 0.0f, 1.0f), x1 = std::clamp(p[2], 0.0f, 1.0f);
    const double x2 = std::clamp(p[4], 0.0f, 1.0f), x3 = std::clamp(p[6], 0.0f, 1.0f);
    const double target = std::clamp(static_cast<double>(t), 0.0, 1.0);
    constexpr double kTolerance = 1e-10;
    double s = target;
    bool solved = false;
    for (int i = 0; i < 8; ++i) {
        double error = cubicAt(x0, x1, x2, x3, s) - target;
        if (std::fabs(error) < kTolerance) {
            solved = true;
            break;
        }
        double slope = cubicSlope(x0, x1, x2, x3, s);
        // Dividing by a nearly flat slope would throw s far away; leaving with solved still false
        // hands over to bisection.
        if (std::fabs(slope) < 1e-6) break;
        s -= error / slope;
        if (s < 0 || s > 1) break;
    }
    if (!solved) {
        double lo = 0, hi = 1;
        // Starts afresh over the whole range, since Newton may have left s outside [0, 1].
        s = target;
        // Halving 1 down to the tolerance takes 34 rounds, so 60 is only a cap.
        for (int i = 0; i < 60 && hi - lo > kTolerance; ++i) {
            s = (lo + hi) / 2;
            double error = cubicAt(x0, x1, x2, x3, s) - target;
            if (std::fabs(error) < kTolerance) break;
            (error < 0 ? lo : hi) = s;
        }
    }
    // With x0 = 0 and x3 = 1, the ends of time give p[1] and p[7], so the points themselves set
    // the end values.
    return static_cast<float>(cubicAt(p[1], p[3], p[5], p[7], s));
}

}  // namespace

// A non-null bezierPoints must hold eight floats; it is read only for CUSTOM_EASING.
float tweenTo(int type, float t, const float* bezierPoints) {
    switch (type) {
        case CUSTOM_EASING:
            if (!bezierPoints) return t;
            return bezierEase(bezierPoints, t);
        case Sine_EaseIn: return sineEaseIn(t);
        case Sine_EaseOut: return sineEaseOut(t);
        case Sine_EaseInOut: return sineEaseInOut(t);
        case Quad_EaseIn: return quadEaseIn(t);
        case Quad_EaseOut: return quadEaseOut(t);
        case Quad_EaseInOut: return quadEaseInOut(t);
        case Cubic_EaseIn: return cubicEaseIn(t);
        case Cubic_EaseOut: return cubicEaseOut(t);
        case Cubic_EaseInOut: return cubicEaseInOut(t);
        case Quart_EaseIn: return quartEaseIn(t);
        case Quart_EaseOut: return quartEaseOut(t);
        case Quart_EaseInOut: return quartEaseInOut(t);
        case Quint_EaseIn: return quintEaseIn(t);
        case Quint_EaseOut: return quintEaseOut(t);
        case Quint_EaseInOut: return quintEaseInOut(t);
        case Expo_EaseIn: return expoEaseIn(t);
        case Expo_EaseOut: return expoEaseOut(t);
        case Expo_EaseInOut: return expoEaseInOut(t);
        case Circ_EaseIn: return circEaseIn(t);
        case Circ_EaseOut: return circEaseOut(t);
        case Circ_EaseInOut: return circEaseInOut(t);
        case Elastic_EaseIn: return elasticEaseIn(t);
        case Elastic_EaseOut: return elasticEaseOut(t);
        case Elastic_EaseInOut: return elasticEaseInOut(t);
        case Back_EaseIn: return backEaseIn(t);
        case Back_EaseOut: return backEaseOut(t);
        case Back_EaseInOut: return backEaseInOut(t);
        case Bounce_EaseIn: return bounceEaseIn(t);
        case Bounce_EaseOut: return bounceEaseOut(t);
        case Bounce_EaseInOut: return bounceEaseInOut(t);
        // Linear has no case of its own and lands here too.
        default: return t;
    }
}

}  // namespace engine::tween
