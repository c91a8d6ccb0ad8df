/*
 * Builds a fragment shader that picks multiply or screen per channel; at 0.5 both give the mask's
 * value.
 */
#include "toolkit/QXSpriteShaderOverlay.h"

#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

constexpr auto kSource = qx_glsl::concat(qx_glsl::kInputs, qx_glsl::kBlend, R"(
vec3 blendColor(vec3 b, vec3 s) { return mix(2.0 * b * s, 1.0 - 2.0 * (1.0 - b) * (1.0 - s), step(0.5, b)); }
)");

}  // namespace

const char* const QXSpriteShaderOverlay::kFragmentSource = kSource.data();
