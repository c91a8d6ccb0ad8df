#pragma once
// GLSL ES 1.00 text shared by the effect sprites' fragment sources, joined at compile time with
// concat into constant character arrays (no start-up order between files). Internal to the
// effect sprite files.
#include <array>
#include <cstddef>

namespace qx_glsl {

// The parts, in order, as one NUL-terminated character array.
template <size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> concat(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    size_t at = 0;
    (
        [&] {
            for (size_t i = 0; i + 1 < N; ++i) out[at++] = parts[i];
        }(),
        ...);
    out[at] = '\0';
    return out;
}

// Precision: high where the fragment stage has it (texel arithmetic on large textures), else
// medium.
inline constexpr char kPrecision[] = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

// The sprite's inputs and the straight colour of a premultiplied sample.
inline constexpr char kInputs[] = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
vec3 straight(vec4 c) { return c.a > 0.0 ? c.rgb / c.a : vec3(0.0); }
)";

// Blend modes: the sprite's picture is the backdrop b, the mask the source s. The mask's alpha
// mixes the result in, so the sprite shows unchanged where the mask is transparent.
// blendColor(b, s) is defined by each mode after this text; kInputs goes before it.
inline constexpr char kBlend[] = R"(
uniform sampler2D u_mask;
float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec3 clipColor(vec3 c) {
    float l = lum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 0.00001);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 0.00001);
    return c;
}
vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }
float sat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }
vec3 setSat(vec3 c, float s) {
    float mn = min(min(c.r, c.g), c.b);
    float mx = max(max(c.r, c.g), c.b);
    return mx > mn ? (c - mn) * s / (mx - mn) : vec3(0.0);
}
vec3 blendColor(vec3 b, vec3 s);
void main() {
    vec4 base = texture2D(u_texture, v_texCoord);
    vec4 mask = texture2D(u_mask, v_texCoord);
    vec3 b = straight(base);
    vec3 rgb = mix(b, clamp(blendColor(b, straight(mask)), 0.0, 1.0), mask.a);
    gl_FragColor = vec4(rgb * base.a, base.a) * v_color;
}
)";

// RGB <-> HSL, all components in 0..1.
inline constexpr char kHsl[] = R"(
vec3 rgb2hsl(vec3 c) {
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float l = (mx + mn) * 0.5;
    float d = mx - mn;
    if (d <= 0.0) return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    float h;
    if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
    else if (mx == c.g) h = (c.b - c.r) / d + 2.0;
    else h = (c.r - c.g) / d + 4.0;
    return vec3(h / 6.0, s, l);
}
float hue2rgb(float p, float q, float t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}
vec3 hsl2rgb(vec3 h) {
    if (h.y <= 0.0) return vec3(h.z);
    float q = h.z < 0.5 ? h.z * (1.0 + h.y) : h.z + h.y - h.z * h.y;
    float p = 2.0 * h.z - q;
    return vec3(hue2rgb(p, q, h.x + 1.0 / 3.0), hue2rgb(p, q, h.x), hue2rgb(p, q, h.x - 1.0 / 3.0));
}
)";

}  // namespace qx_glsl
