#pragma once
// Easing curves as plain functions of the progress t. Every curve gives exactly 0 at t = 0 and
// exactly 1 at t = 1. Values of t outside [0, 1] (an ease applied to an overshooting ease) give
// finite values that continue the curve.
namespace engine::tween {

constexpr float kDefaultElasticPeriod = 0.3f;

float linear(float t);

// t^rate; t^(1/rate); t^rate on each half.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);

float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);

float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);

float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);

float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);

float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);

float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);

float elasticEaseIn(float t, float period = kDefaultElasticPeriod);
float elasticEaseOut(float t, float period = kDefaultElasticPeriod);
float elasticEaseInOut(float t, float period = kDefaultElasticPeriod);

float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);

float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

// The cubic Bezier polynomial through a, b, c, d at parameter t.
float bezierAt(float a, float b, float c, float d, float t);

// The tween numbers of the layout timeline.
enum TweenType : int {
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn, Sine_EaseOut, Sine_EaseInOut,
    Quad_EaseIn, Quad_EaseOut, Quad_EaseInOut,
    Cubic_EaseIn, Cubic_EaseOut, Cubic_EaseInOut,
    Quart_EaseIn, Quart_EaseOut, Quart_EaseInOut,
    Quint_EaseIn, Quint_EaseOut, Quint_EaseInOut,
    Expo_EaseIn, Expo_EaseOut, Expo_EaseInOut,
    Circ_EaseIn, Circ_EaseOut, Circ_EaseInOut,
    Elastic_EaseIn, Elastic_EaseOut, Elastic_EaseInOut,
    Back_EaseIn, Back_EaseOut, Back_EaseInOut,
    Bounce_EaseIn, Bounce_EaseOut, Bounce_EaseInOut,
    TWEEN_EASING_MAX,
};

// The eased progress for a tween number. CUSTOM_EASING reads four points x0, y0 ... x3, y3 from
// bezierPoints, a curve from time (x) to progress (y), and gives its y where x is t (linear when
// bezierPoints is null). Any
// other number outside the table is linear. Elastic tweens use the default period.
float tweenTo(int type, float t, const float* bezierPoints);

}  // namespace engine::tween
