/*
 * Recolours a picture in the fragment shader, with the mask colour and two scales written at each
 * draw.
 */
#include "toolkit/QXSpriteShaderColorHSL.h"

#include "engine/renderer/GLProgramState.h"
#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

// Lightness 0.5 with l_scale 1.5 gives 0.75, while 3 would give 1.5 and is clamped to 1. The
// result is multiplied by base.a again because the HSL work uses straight colour.
constexpr auto kSource = qx_glsl::concat(qx_glsl::kInputs, qx_glsl::kHsl, R"(
uniform float s_scale;
uniform float l_scale;
uniform vec3 c_mask;
void main() {
    vec4 base = texture2D(u_texture, v_texCoord);
    vec3 picture = rgb2hsl(straight(base));
    vec3 mask = rgb2hsl(c_mask / 255.0);
    vec3 rgb = hsl2rgb(vec3(mask.x, clamp(mask.y * s_scale, 0.0, 1.0), clamp(picture.z * l_scale, 0.0, 1.0)));
    gl_FragColor = vec4(rgb * base.a, base.a) * v_color;
}
)");

}  // namespace

const char* const QXSpriteShaderColorHSL::kFragmentSource = kSource.data();

void QXSpriteShaderColorHSL::onDrawBindParameters(engine::GLProgramState* state) {
    state->setUniformFloat("s_scale", _saturationScale);
    state->setUniformFloat("l_scale", _luminosityScale);
    // Sent as 0 to 255; the shader divides by 255.
    state->setUniformVec3("c_mask", engine::Vec3(_maskColor.r, _maskColor.g, _maskColor.b));
}
