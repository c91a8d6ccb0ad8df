#pragma once
// What nodes hand the renderer in their draw(): commands that live in the node (one per thing it
// draws, re-initialised every frame) and are executed when the renderer renders. A command must
// stay alive and unchanged from addCommand until the next Renderer::render() returns.
//
// Every command carries a global z; the renderer executes a queue ordered by global z and, for
// equal z, in the order the commands were added (scene order).
#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Transform.h"
#include "engine/renderer/RenderTypes.h"

namespace engine {

class GLProgramState;
class Texture2D;

class RenderCommand {
public:
    enum class Type { TRIANGLES, CUSTOM, GROUP };

    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }

protected:
    explicit RenderCommand(Type type) : _type(type) {}
    Type _type;
    float _globalOrder = 0;
};

// Textured (or colour-only) triangles in V3F_C4B_T2F vertices, in the node's space. At render time
// the renderer transforms them by the command's model-view on the CPU and batches consecutive
// commands with the same texture, program state and blend function into one draw call; the
// program then sees the identity as model-view (u_MVPMatrix = u_PMatrix).
// The vertex and index arrays are the caller's and are read when the renderer renders.
class TrianglesCommand : public RenderCommand {
public:
    struct Triangles {
        const V3F_C4B_T2F* verts = nullptr;
        const uint16_t* indices = nullptr;  // into verts
        size_t vertCount = 0;
        size_t indexCount = 0;
    };

    TrianglesCommand() : RenderCommand(Type::TRIANGLES) {}

    // textureName 0 draws without a texture (colour programs).
    void init(float globalOrder, GLuint textureName, GLProgramState* state, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& modelView);
    void init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& modelView);

    GLuint getTextureName() const { return _textureName; }
    GLProgramState* getGLProgramState() const { return _state; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _modelView; }
    // True when two commands can share one draw call.
    bool sameMaterial(const TrianglesCommand& o) const {
        return _textureName == o._textureName && _state == o._state && _blend == o._blend;
    }

protected:
    GLuint _textureName = 0;
    GLProgramState* _state = nullptr;
    BlendFunc _blend;
    Triangles _triangles;
    Mat4 _modelView;
};

// Quads (V3F_C4B_T2F_Quad: tl, bl, tr, br), drawn as triangles through one shared index pattern.
// At most kMaxQuads quads per command.
class QuadCommand : public TrianglesCommand {
public:
    static constexpr size_t kMaxQuads = 16383;

    void init(float globalOrder, GLuint textureName, GLProgramState* state, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& modelView);
    void init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& modelView);
    size_t getQuadCount() const { return _triangles.vertCount / 4; }

    // The pattern 0,1,2, 3,2,1, 4,5,6, 7,6,5, ... for kMaxQuads quads.
    static const uint16_t* quadIndices();
};

// A function run at its place in the queue, after everything before it has been drawn: scissor,
// viewport, blend-equation and stencil changes, direct GL drawing, render-target switches. It may
// change any GL state; the renderer sets what it needs again afterwards. GL state it changes and
// does not restore stays changed for the commands after it.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    void init(float globalOrder) { _globalOrder = globalOrder; }
    void init(float globalOrder, std::function<void()> fn) {
        _globalOrder = globalOrder;
        func = std::move(fn);
    }
    void execute() const {
        if (func) func();
    }

    std::function<void()> func;
};

// A sub-queue executed at the group's place in its queue, with its own z ordering inside. Used by
// render textures: everything queued between Renderer::pushGroup and popGroup draws, in order,
// between the group's first and last command (typically a render-target begin and end). In a
// framed group those two stay first and last whatever the global z of what lies between.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(Type::GROUP) {}
    void init(float globalOrder, bool framed = false) {
        _globalOrder = globalOrder;
        _framed = framed;
    }
    bool isFramed() const { return _framed; }

    std::vector<RenderCommand*>& getCommands() { return _commands; }
    const std::vector<RenderCommand*>& getCommands() const { return _commands; }

private:
    std::vector<RenderCommand*> _commands;
    bool _framed = false;
};

}  // namespace engine
