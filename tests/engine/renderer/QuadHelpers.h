#pragma once
// Small builders for renderer tests: solid textures and axis-aligned quads.
#include <vector>

#include "engine/base/Types.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/Texture2D.h"

namespace render_test {

// A width x height texture of one colour (bytes as given; say whether they are premultiplied).
// Autoreleased-style ownership is not used: the caller releases it.
inline engine::Texture2D* newSolidTexture(const engine::Color4B& c, int width = 2, int height = 2,
                                          bool premultiplied = true) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
        pixels[i + 3] = c.a;
    }
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels.data(), width, height, premultiplied);
    return texture;
}

// A quad covering rect (in its node's space), texture coordinates over the whole texture with
// v = 0 at the top edge.
inline engine::V3F_C4B_T2F_Quad makeQuad(const engine::Rect& rect, const engine::Color4B& color = engine::Color4B::WHITE) {
    engine::V3F_C4B_T2F_Quad q;
    float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), t = rect.getMaxY();
    q.tl = {engine::Vec3(l, t, 0), color, engine::Tex2F(0, 0)};
    q.bl = {engine::Vec3(l, b, 0), color, engine::Tex2F(0, 1)};
    q.tr = {engine::Vec3(r, t, 0), color, engine::Tex2F(1, 0)};
    q.br = {engine::Vec3(r, b, 0), color, engine::Tex2F(1, 1)};
    return q;
}

inline engine::GLProgramState* spriteState() {
    return engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

inline engine::GLProgramState* colorState() {
    return engine::GLProgramState::getOrCreateWithGLProgramName(engine::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
}

}  // namespace render_test
