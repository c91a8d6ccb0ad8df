/*
 * Softens a picture with nine fixed texture reads, so the texel size is the one parameter written
 * per draw.
 */
#include "toolkit/QXSpriteShaderBlurQuick.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "toolkit/QXSpriteShaderGlsl.h"

namespace {

// The weights add up to 16 (four corners of 1, four sides of 2, a centre of 4), so dividing by 16
// leaves an evenly coloured area unchanged.
constexpr auto kSource = qx_glsl::concat(qx_glsl::kPrecision, qx_glsl::kInputs, R"(
uniform vec2 resolution;
vec4 at(float x, float y) { return texture2D(u_texture, v_texCoord + vec2(x, y) * resolution); }
void main() {
    vec4 sum = at(-1.0, -1.0) + 2.0 * at(0.0, -1.0) + at(1.0, -1.0)
             + 2.0 * at(-1.0, 0.0) + 4.0 * at(0.0, 0.0) + 2.0 * at(1.0, 0.0)
             + at(-1.0, 1.0) + 2.0 * at(0.0, 1.0) + at(1.0, 1.0);
    gl_FragColor = sum / 16.0 * v_color;
}
)");

}  // namespace

const char* const QXSpriteShaderBlurQuick::kFragmentSource = kSource.data();

void QXSpriteShaderBlurQuick::onDrawBindParameters(engine::GLProgramState* state) {
    // Skipped for a missing or empty texture, whose size cannot be inverted.
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0)
        state->setUniformVec2("resolution",
                              engine::Vec2(1.0f / _texture->getPixelsWide(), 1.0f / _texture->getPixelsHigh()));
}
