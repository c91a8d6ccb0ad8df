/*
 * Blurs by sampling a square grid around each pixel, with the grid spacing worked out on the CPU
 * at each draw.
 */
#include "toolkit/QXSpriteShaderBlur.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

// With radius 5 and 3 samples the step is about 1.67, so x runs -5, -3.33 and so on to 5: 7
// positions an axis, 49 reads. The 0.001 in edge keeps rounding from dropping the last position,
// and adding sampleStep keeps the outermost weights above zero.
constexpr auto kSource = qx_glsl::concat(qx_glsl::kPrecision, qx_glsl::kInputs, R"(
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    float edge = blurRadius + 0.001;
    for (int i = 0; i < 32; ++i) {
        float x = -blurRadius + float(i) * sampleStep;
        if (x > edge) break;
        for (int j = 0; j < 32; ++j) {
            float y = -blurRadius + float(j) * sampleStep;
            if (y > edge) break;
            float w = (edge + sampleStep - abs(x)) * (edge + sampleStep - abs(y));
            sum += texture2D(u_texture, v_texCoord + vec2(x, y) * resolution) * w;
            total += w;
        }
    }
    gl_FragColor = (total > 0.0 ? sum / total : texture2D(u_texture, v_texCoord)) * v_color;
}
)");

}  // namespace

const char* const QXSpriteShaderBlur::kFragmentSource = kSource.data();

void QXSpriteShaderBlur::onDrawBindParameters(engine::GLProgramState* state) {
    // A texture without size would divide by zero here, so "resolution" is then left as it was.
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0)
        state->setUniformVec2("resolution",
                              engine::Vec2(1.0f / _texture->getPixelsWide(), 1.0f / _texture->getPixelsHigh()));
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _sampleNum);
    // The setter accepts only counts above 1, so the divisor cannot be zero.
    state->setUniformFloat("sampleStep", _blurRadius / _sampleNum);
}
