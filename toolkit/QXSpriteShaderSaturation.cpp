/*
 * Builds a fragment shader that stretches the sprite's channel spread to the mask's; a grey sprite
 * stays grey.
 */
#include "toolkit/QXSpriteShaderSaturation.h"

#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

constexpr auto kSource = qx_glsl::concat(qx_glsl::kInputs, qx_glsl::kBlend, R"(
vec3 blendColor(vec3 b, vec3 s) { return setLum(setSat(b, sat(s)), lum(b)); }
)");

}  // namespace

const char* const QXSpriteShaderSaturation::kFragmentSource = kSource.data();
