/*
 * Builds a fragment shader that shifts the sprite's channels equally to the mask's luminosity,
 * then clips them into range.
 */
#include "toolkit/QXSpriteShaderLuminosity.h"

#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

constexpr auto kSource = qx_glsl::concat(qx_glsl::kInputs, qx_glsl::kBlend, R"(
vec3 blendColor(vec3 b, vec3 s) { return setLum(b, lum(s)); }
)");

}  // namespace

const char* const QXSpriteShaderLuminosity::kFragmentSource = kSource.data();
