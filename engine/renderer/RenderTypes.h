#pragma once
// Vertex layouts and blend functions shared by the renderer and the nodes that draw.
#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

struct Tex2F {
    float u = 0, v = 0;
    constexpr Tex2F() = default;
    constexpr Tex2F(float u_, float v_) : u(u_), v(v_) {}
};

// One vertex as the standard programs read it: position (attribute 0), colour (attribute 1,
// normalised bytes) and texture coordinate (attribute 2).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex layout is read by GL with fixed offsets");

// A quad in the order the shared quad index pattern expects: top-left, bottom-left, top-right,
// bottom-right (two triangles: tl-bl-tr and br-tr-bl).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Blending off: the source replaces what is there.
    static const BlendFunc DISABLE;
    // For premultiplied colours (the default for textures loaded with premultiplication).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // For straight (non-premultiplied) colours.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

inline const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

}  // namespace engine
