/*
 * Draws each pixel as the mean of the texel block it falls in. The texture size and the block size
 * reach the shader as uniforms when the sprite binds its parameters.
 */
#include "toolkit/QXSpriteShaderMosaic.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

// With mosaic 12, texel 30 falls in the block from 24 to 35. GLSL ES 1.00 only guarantees loops
// with constant bounds, so both run to 64 and break at the block size.
constexpr auto kSource = qx_glsl::concat(qx_glsl::kPrecision, qx_glsl::kInputs, R"(
uniform vec2 resolution;
uniform float mosaic;
void main() {
    vec2 block = floor(floor(v_texCoord * resolution) / mosaic) * mosaic;
    vec4 sum = vec4(0.0);
    float n = 0.0;
    for (int i = 0; i < 64; ++i) {
        if (float(i) >= mosaic) break;
        for (int j = 0; j < 64; ++j) {
            if (float(j) >= mosaic) break;
            vec2 texel = block + vec2(float(i), float(j));
            if (texel.x < resolution.x && texel.y < resolution.y) {
                sum += texture2D(u_texture, (texel + 0.5) / resolution);
                n += 1.0;
            }
        }
    }
    gl_FragColor = (n > 0.0 ? sum / n : vec4(0.0)) * v_color;
}
)");

}  // namespace

const char* const QXSpriteShaderMosaic::kFragmentSource = kSource.data();

void QXSpriteShaderMosaic::onDrawBindParameters(engine::GLProgramState* state) {
    // Without a texture there is no size to send, so resolution is not set here.
    if (_texture)
        state->setUniformVec2("resolution", engine::Vec2(static_cast<float>(_texture->getPixelsWide()),
                                                         static_cast<float>(_texture->getPixelsHigh())));
    state->setUniformFloat("mosaic", _mosaic);
}
