#pragma once
// The renderer: a queue of render commands executed in global-z order, with quads batched into
// few draw calls. It knows nothing of nodes; nodes feed it from their draw(). Main thread only.
//
// A frame, as the Director drives it:
//     renderer->clear(color);                        // the current target, at once
//     scene->visit(renderer, Mat4::IDENTITY, 0);     // nodes queue commands
//     renderer->render();                            // executes and empties the queue
// render() may also be called in the middle of a frame (inside an update, after drawing into a
// render texture) to execute what is queued so far, so that pixels can be read back at once.
//
// Intended Node::visit (the model-view stack is bookkeeping for code that needs the current
// node's transform; commands carry their own matrix):
//     if (!visible) return;
//     flags = processParentFlags(parentTransform, parentFlags);   // _modelViewTransform
//     renderer->pushMatrix(MatrixType::MODELVIEW);
//     renderer->loadMatrix(MatrixType::MODELVIEW, _modelViewTransform);
//     sortAllChildren();
//     visit children with local z < 0 (passing _modelViewTransform);
//     draw(renderer, _modelViewTransform, flags);                  // addCommand(...)
//     visit the other children;
//     renderer->popMatrix(MatrixType::MODELVIEW);
//
// A drawing node keeps its command as a member and in draw() does, e.g. for a sprite:
//     _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, transform);
//     renderer->addCommand(&_quadCommand);
//
// Render textures (and anything that draws into another target):
//     begin:  _group.init(z); renderer->addCommand(&_group); renderer->pushGroup(&_group);
//             _begin.init(z, [=] { renderer->beginRenderTarget(_frameBuffer); optional clear });
//             renderer->addCommand(&_begin);
//     ... visits queue into the group ...
//     end:    _end.init(z, [=] { renderer->endRenderTarget(); }); renderer->addCommand(&_end);
//             renderer->popGroup();
//
// Projection: the projection stack's top is what batches and program states are drawn with
// when render() executes them; setProjection/setProjection2D set it for the screen, and a
// render target pushes its own for as long as it is bound.
#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Transform.h"
#include "engine/base/Types.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

class FrameBuffer;

enum class MatrixType { MODELVIEW, PROJECTION };

class Renderer {
public:
    struct Stats {
        uint32_t drawCalls = 0;
        uint32_t vertices = 0;
        uint32_t triangles = 0;
        uint32_t commands = 0;  // executed, groups included
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- the queue
    // Queues into the innermost open group, or the main queue.
    void addCommand(RenderCommand* command);
    // Later commands go into the group's queue until popGroup. The group itself is queued
    // separately with addCommand (normally just before).
    void pushGroup(GroupCommand* group);
    void popGroup();
    // Executes every queued command in order and empties the queues. Commands queued while it runs
    // (by custom commands) wait for the next render().
    void render();
    bool isRendering() const { return _rendering; }
    size_t getQueuedCommandCount() const { return _mainQueue.size(); }

    // Clears the currently bound framebuffer (colour, depth to 1, stencil to 0) at once, inside the
    // current scissor box when scissoring is on.
    void clear(const Color4F& color = Color4F(0, 0, 0, 0));

    // ---- matrices
    void pushMatrix(MatrixType type);
    void popMatrix(MatrixType type);
    void loadMatrix(MatrixType type, const Mat4& m);
    void multiplyMatrix(MatrixType type, const Mat4& m);  // top = top * m
    const Mat4& getMatrix(MatrixType type) const;
    // The top of the projection stack.
    void setProjection(const Mat4& projection) { loadMatrix(MatrixType::PROJECTION, projection); }
    const Mat4& getProjection() const { return getMatrix(MatrixType::PROJECTION); }
    // Orthographic projection over a design size: (0, 0) bottom-left, (width, height) top-right.
    void setProjection2D(const Size& designSize);

    // ---- viewport (pixels of the current target)
    void setViewport(int x, int y, int width, int height);
    // The viewport last set (for the current target); applyViewport sets it on GL again.
    const Rect& getViewport() const { return _viewport; }
    void applyViewport();

    // ---- render targets, for commands that run while render() executes (or at once outside it)
    // Binds the framebuffer over its whole size and pushes an orthographic projection of its size
    // (one point to a pixel); endRenderTarget restores binding, viewport and projection. Nest freely.
    void beginRenderTarget(FrameBuffer* target);
    void endRenderTarget();

    // ---- figures since the last resetStats (all render() calls in between)
    const Stats& getStats() const { return _stats; }
    void resetStats() { _stats = Stats(); }

private:
    struct Batch {
        GLuint textureName;
        GLProgramState* state;
        BlendFunc blend;
        size_t indexOffset;
        size_t indexCount;
    };
    struct SavedTarget {
        GLint framebuffer;
        Rect viewport;
    };

    // framed: the first and last commands keep their places; only those between are sorted.
    void executeQueue(std::vector<RenderCommand*>& queue, bool framed = false);
    void queueTriangles(const TrianglesCommand* command);
    void flush();
    void setupBuffers();
    std::vector<RenderCommand*>& currentQueue();

    std::vector<RenderCommand*> _mainQueue;
    std::vector<GroupCommand*> _groupStack;
    bool _rendering = false;

    std::vector<Mat4> _modelViewStack;
    std::vector<Mat4> _projectionStack;
    Rect _viewport;
    std::vector<SavedTarget> _targetStack;

    std::vector<V3F_C4B_T2F> _batchVerts;
    std::vector<uint16_t> _batchIndices;
    std::vector<Batch> _batches;
    GLuint _vbo = 0;
    GLuint _ibo = 0;

    Stats _stats;
};

}  // namespace engine
