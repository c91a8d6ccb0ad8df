/*
 * Builds a fragment shader that rescales the mask's channels to the sprite's saturation, then
 * restores the sprite's luminosity.
 */
#include "toolkit/QXSpriteShaderHue.h"

#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

constexpr auto kSource = qx_glsl::concat(qx_glsl::kInputs, qx_glsl::kBlend, R"(
vec3 blendColor(vec3 b, vec3 s) { return setLum(setSat(s, sat(b)), lum(b)); }
)");

}  // namespace

const char* const QXSpriteShaderHue::kFragmentSource = kSource.data();
