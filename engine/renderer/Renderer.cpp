/*
 * Turns queued render commands into GL draws. render() sorts a queue by global z and walks it:
 * triangle commands are transformed on the CPU and gathered into shared vertex and index arrays,
 * split into batches by material, while custom commands and groups first flush what has been
 * gathered, so that GL state changes fall between the right draws. Batches take the projection,
 * viewport and framebuffer in force when flush() runs, not when they were gathered, so code that
 * changes these with geometry pending has to flush first, as the render-target functions do.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

namespace {
// Indices are 16-bit: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65536;
}  // namespace

// Both matrix stacks start with one entry and popMatrix refuses to remove it, so back() is valid
// throughout. The reserved 4096 vertices and 6144 indices hold 1024 quads before the arrays grow.
Renderer::Renderer() {
    _modelViewStack.push_back(Mat4::IDENTITY);
    _projectionStack.push_back(Mat4::IDENTITY);
    _batchVerts.reserve(4096);
    _batchIndices.reserve(6144);
}

// Deleting the buffers needs the GL context to be current still. The names stay 0 if nothing was
// ever flushed.
Renderer::~Renderer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
}

// ---------------------------------------------------------------- queue

std::vector<RenderCommand*>& Renderer::currentQueue() {
    return _groupStack.empty() ? _mainQueue : _groupStack.back()->getCommands();
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) return;
    currentQueue().push_back(command);
}

void Renderer::pushGroup(GroupCommand* group) {
    if (group) _groupStack.push_back(group);
}

void Renderer::popGroup() {
    if (_groupStack.empty()) {
        ENGINE_LOG("popGroup without a group");
        return;
    }
    _groupStack.pop_back();
}

void Renderer::render() {
    if (!_groupStack.empty()) {
        // The open group's later commands would miss this execution of the group.
        ENGINE_LOG("render() with %zu group(s) still open", _groupStack.size());
    }
    // Walk a local vector: a custom command that calls addCommand would otherwise grow the one
    // being iterated and invalidate its iterators.
    std::vector<RenderCommand*> queue;
    queue.swap(_mainQueue);
    // A custom command may call render() itself; restoring the old value keeps the flag true for
    // the outer call.
    bool wasRendering = _rendering;
    _rendering = true;
    // Draw order alone decides what covers what. Culling would drop quads mirrored by a negative
    // scale, whose winding is reversed.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    executeQueue(queue);
    // executeQueue can end with triangles still gathered; they are drawn here.
    flush();
    _rendering = wasRendering;
    // Hand the emptied vector back so its capacity is reused next frame.
    queue.clear();
    // If commands were queued during execution, _mainQueue holds them and must not be swapped
    // away.
    if (_mainQueue.empty()) _mainQueue.swap(queue);
}

void Renderer::executeQueue(std::vector<RenderCommand*>& queue, bool framed) {
    auto byZ = [](const RenderCommand* a, const RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); };
    auto first = queue.begin(), last = queue.end();
    // With a single command, moving both ends inwards would make them cross, hence the size check.
    // With two, the range to sort is empty.
    if (framed && queue.size() >= 2) {
        ++first;
        --last;
    }
    // The sort must be stable to keep scene order for equal z: commands A, B, C with z 0, 1, 0 run
    // as A, C, B. Queues already in order skip the sort.
    if (!std::is_sorted(first, last, byZ)) std::stable_sort(first, last, byZ);
    for (RenderCommand* command : queue) {
        ++_stats.commands;
        switch (command->getType()) {
            case RenderCommand::Type::TRIANGLES:
                queueTriangles(static_cast<const TrianglesCommand*>(command));
                break;
            case RenderCommand::Type::CUSTOM:
                // Triangles queued earlier must reach GL before the function changes state or
                // target.
                flush();
                static_cast<CustomCommand*>(command)->execute();
                break;
            case RenderCommand::Type::GROUP: {
                flush();
                auto* group = static_cast<GroupCommand*>(command);
                // Taking the commands out leaves the group empty, ready to be filled again for the
                // next frame.
                std::vector<RenderCommand*> sub;
                sub.swap(group->getCommands());
                executeQueue(sub, group->isFramed());
                flush();
                break;
            }
        }
    }
}

// Appends one command's triangles to the pending arrays, in world space, and either lengthens the
// last batch or opens a new one. Commands without vertices, indices or a program state are
// skipped.
void Renderer::queueTriangles(const TrianglesCommand* command) {
    const TrianglesCommand::Triangles& t = command->getTriangles();
    if (!t.vertCount || !t.indexCount || !command->getGLProgramState()) return;
    if (t.vertCount > kMaxBatchVertices) {
        ENGINE_LOG("%zu vertices in one command exceed the batch size; not drawn", t.vertCount);
        return;
    }
    // Has to come before base is read, because flush() empties the arrays. With 65000 vertices
    // pending, a command of 1000 would pass 65536, so the pending ones are drawn and this one
    // starts at base 0.
    if (_batchVerts.size() + t.vertCount > kMaxBatchVertices) flush();

    size_t base = _batchVerts.size();
    size_t indexBase = _batchIndices.size();
    // Only the last batch is a candidate: merging into an earlier one would change the draw order,
    // and a batch must be one contiguous run of indices. Materials A, B, A therefore give three
    // batches.
    bool extend = !_batches.empty() && _batches.back().textureName == command->getTextureName() &&
                  _batches.back().state == command->getGLProgramState() &&
                  _batches.back().blend == command->getBlendFunc();
    if (extend) {
        _batches.back().indexCount += t.indexCount;
    } else {
        _batches.push_back({command->getTextureName(), command->getGLProgramState(), command->getBlendFunc(),
                            indexBase, t.indexCount});
    }

    _batchVerts.resize(base + t.vertCount);
    // Column-major, with the translation in m[12] to m[14]. The w row is ignored, so the
    // model-view has to be affine.
    const float* m = command->getModelView().m;
    V3F_C4B_T2F* out = &_batchVerts[base];
    for (size_t i = 0; i < t.vertCount; ++i) {
        const V3F_C4B_T2F& v = t.verts[i];
        const Vec3& p = v.vertices;
        out[i].vertices = Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                               m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        out[i].colors = v.colors;
        out[i].texCoords = v.texCoords;
    }
    _batchIndices.resize(indexBase + t.indexCount);
    uint16_t* indices = &_batchIndices[indexBase];
    // Indices are relative to the command's own vertices, so they are shifted to where those now
    // start: with base 4, 0,1,2,3,2,1 becomes 4,5,6,7,6,5. As long as they stay below vertCount,
    // the sum is at most 65535 and the cast loses nothing.
    for (size_t i = 0; i < t.indexCount; ++i) indices[i] = static_cast<uint16_t>(t.indices[i] + base);
}

// Creates the buffers on the first real flush, so constructing a Renderer makes no GL calls.
void Renderer::setupBuffers() {
    if (!_vbo) glGenBuffers(1, &_vbo);
    if (!_ibo) glGenBuffers(1, &_ibo);
}

// Uploads the gathered arrays once, draws the batches in order and empties everything. GL state is
// set afresh here because a custom command may have changed it since the last flush.
void Renderer::flush() {
    if (_batches.empty()) return;
    setupBuffers();
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batchVerts.size() * sizeof(V3F_C4B_T2F)),
                 _batchVerts.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batchIndices.size() * sizeof(uint16_t)),
                 _batchIndices.data(), GL_STREAM_DRAW);

    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    // With a buffer bound, the pointer arguments are byte offsets into it. Colours are normalised,
    // so byte 255 reaches the program as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glEnable(GL_BLEND);

    const Mat4& projection = getProjection();
    GLProgramState* currentState = nullptr;
    // 0 is a valid name here (no texture), so the start value is one that forces the first bind.
    GLuint currentTexture = ~0u;
    BlendFunc currentBlend;
    // currentBlend starts as a usable blend function; without this flag a first batch equal to it
    // would be drawn with whatever GL had set before.
    bool blendSet = false;
    for (const Batch& batch : _batches) {
        if (batch.state != currentState) {
            batch.state->apply(projection, Mat4::IDENTITY);
            currentState = batch.state;
        }
        if (batch.textureName != currentTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, batch.textureName);
            currentTexture = batch.textureName;
        }
        if (!blendSet || batch.blend != currentBlend) {
            glBlendFunc(batch.blend.src, batch.blend.dst);
            currentBlend = batch.blend;
            blendSet = true;
        }
        // The offset is in bytes: a batch starting at index 6 begins at byte 12.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(batch.indexOffset * sizeof(uint16_t)));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<uint32_t>(batch.indexCount / 3);
    }
    _stats.vertices += static_cast<uint32_t>(_batchVerts.size());

    // While a buffer stays bound, custom drawing code that passes client-memory pointers would
    // have them read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _batches.clear();
    _batchVerts.clear();
    _batchIndices.clear();
}

void Renderer::clear(const Color4F& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    // glClear obeys the write masks, so they are opened first; they stay open afterwards.
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---------------------------------------------------------------- matrices

void Renderer::pushMatrix(MatrixType type) {
    auto& stack = type == MatrixType::MODELVIEW ? _modelViewStack : _projectionStack;
    // The copy leaves the current matrix in force until it is loaded or multiplied.
    stack.push_back(stack.back());
}

void Renderer::popMatrix(MatrixType type) {
    auto& stack = type == MatrixType::MODELVIEW ? _modelViewStack : _projectionStack;
    if (stack.size() <= 1) {
        ENGINE_LOG("matrix stack underflow");
        return;
    }
    stack.pop_back();
}

void Renderer::loadMatrix(MatrixType type, const Mat4& m) {
    (type == MatrixType::MODELVIEW ? _modelViewStack : _projectionStack).back() = m;
}

void Renderer::multiplyMatrix(MatrixType type, const Mat4& m) {
    Mat4& top = (type == MatrixType::MODELVIEW ? _modelViewStack : _projectionStack).back();
    top = top * m;
}

const Mat4& Renderer::getMatrix(MatrixType type) const {
    return (type == MatrixType::MODELVIEW ? _modelViewStack : _projectionStack).back();
}

void Renderer::setProjection2D(const Size& designSize) {
    setProjection(Mat4::orthographic(0, designSize.width, 0, designSize.height, -1024, 1024));
}

// ---------------------------------------------------------------- viewport and targets

void Renderer::setViewport(int x, int y, int width, int height) {
    _viewport = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
    glViewport(x, y, width, height);
}

// For use after code has called glViewport directly, which leaves _viewport unchanged.
void Renderer::applyViewport() {
    glViewport(static_cast<GLint>(_viewport.origin.x), static_cast<GLint>(_viewport.origin.y),
               static_cast<GLsizei>(_viewport.size.width), static_cast<GLsizei>(_viewport.size.height));
}

void Renderer::beginRenderTarget(FrameBuffer* target) {
    if (!target) return;
    // Pending triangles belong to the previous target and projection, so they are drawn before
    // either changes.
    flush();
    SavedTarget saved;
    // Binding and viewport are read back from GL, so whatever was really in force is restored,
    // even if set outside this class.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    saved.viewport = Rect(static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                          static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    _targetStack.push_back(saved);
    glBindFramebuffer(GL_FRAMEBUFFER, target->getFBO());
    setViewport(0, 0, target->getWidth(), target->getHeight());
    // Pushed first, so that setProjection overwrites the copy and the outer projection survives
    // beneath it.
    pushMatrix(MatrixType::PROJECTION);
    setProjection(Mat4::orthographic(0, static_cast<float>(target->getWidth()), 0,
                                     static_cast<float>(target->getHeight()), -1024, 1024));
}

void Renderer::endRenderTarget() {
    if (_targetStack.empty()) {
        ENGINE_LOG("endRenderTarget without a target");
        return;
    }
    // What was gathered for this target must be drawn while its framebuffer and projection are
    // still in place.
    flush();
    SavedTarget saved = _targetStack.back();
    _targetStack.pop_back();
    popMatrix(MatrixType::PROJECTION);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    setViewport(static_cast<int>(saved.viewport.origin.x), static_cast<int>(saved.viewport.origin.y),
                static_cast<int>(saved.viewport.size.width), static_cast<int>(saved.viewport.size.height));
}

}  // namespace engine
