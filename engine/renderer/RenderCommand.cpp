/*
 * Fills the triangle and quad commands that nodes hand to the renderer. The texture overloads
 * reduce a Texture2D to its GL name and forward to the name overloads; a quad command then recasts
 * its quads as plain triangles over one shared index table, so that the renderer needs a single
 * path for both.
 */
#include "engine/renderer/RenderCommand.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

void TrianglesCommand::init(float globalOrder, GLuint textureName, GLProgramState* state, const BlendFunc& blend,
                            const Triangles& triangles, const Mat4& modelView) {
    _globalOrder = globalOrder;
    _textureName = textureName;
    _state = state;
    _blend = blend;
    _triangles = triangles;
    _modelView = modelView;
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                            const Triangles& triangles, const Mat4& modelView) {
    init(globalOrder, texture ? texture->getName() : 0, state, blend, triangles, modelView);
}

const uint16_t* QuadCommand::quadIndices() {
    // Built on the first call and unchanged after that, so the pointer handed out stays good for
    // commands that keep it.
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> v(kMaxQuads * 6);
        for (size_t q = 0; q < kMaxQuads; ++q) {
            // The last quad, q = 16382, has base 65528 and highest index 65531, which still fits
            // 16 bits.
            auto base = static_cast<uint16_t>(q * 4);
            uint16_t* i = &v[q * 6];
            i[0] = base;              // tl
            i[1] = base + 1;          // bl
            i[2] = base + 2;          // tr
            i[3] = base + 3;          // br
            i[4] = base + 2;          // tr
            i[5] = base + 1;          // bl
        }
        return v;
    }();
    return indices.data();
}

void QuadCommand::init(float globalOrder, GLuint textureName, GLProgramState* state, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& modelView) {
    // The index table covers kMaxQuads quads; a larger count would make the renderer read past its
    // end.
    if (quadCount > kMaxQuads) {
        ENGINE_LOG("%zu quads in one command; drawing the first %zu", quadCount, kMaxQuads);
        quadCount = kMaxQuads;
    }
    Triangles t;
    // Relies on a quad being four vertices back to back in the order tl, bl, tr, br.
    t.verts = reinterpret_cast<const V3F_C4B_T2F*>(quads);
    t.vertCount = quadCount * 4;
    t.indices = quadIndices();
    t.indexCount = quadCount * 6;
    TrianglesCommand::init(globalOrder, textureName, state, blend, t, modelView);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& modelView) {
    init(globalOrder, texture ? texture->getName() : 0, state, blend, quads, quadCount, modelView);
}

}  // namespace engine
