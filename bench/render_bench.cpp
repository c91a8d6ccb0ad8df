// Frame cost of the renderer: 500 textured quads from 5 textures drawn into the offscreen
// default framebuffer, submitted with the textures interleaved (every quad changes texture) and
// grouped (100 quads per texture in a row). Reports draw calls per frame; the time per iteration
// is one frame including glFinish. The sprite case does the same through the scene graph: 500
// sprites under one node, every one moved each frame, visited and rendered.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/base/Random.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Keep kQuads a multiple of kTextures. The grouped index is i / (kQuads / kTextures), and with 3
// textures the divisor would be 166, so quad 498 would ask for texture 3, past the last one.
constexpr int kQuads = 500;
constexpr int kTextures = 5;
constexpr int kWidth = 1363;
constexpr int kHeight = 768;

// The quads, commands and transforms run in parallel: index i in each belongs to the same quad.
// Commands are given the addresses of quads, and the renderer the addresses of commands, so
// neither container may be resized between addCommand and render.
struct Scene {
    std::unique_ptr<EglContext> context;
    std::unique_ptr<Renderer> renderer;
    std::vector<RefPtr<Texture2D>> textures;
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::deque<QuadCommand> commands;
    std::vector<Mat4> transforms;
};

// Built once and never deleted, then shared by the three cases, so that they draw the same
// textures at the same places. When no context can be made, the rest stays empty and callers must
// test context first.
Scene* scene() {
    static Scene* s = [] {
        auto* sc = new Scene();
        sc->context = EglContext::create(kWidth, kHeight);
        if (!sc->context) return sc;
        sc->renderer = std::make_unique<Renderer>();
        sc->renderer->setViewport(0, 0, kWidth, kHeight);
        sc->renderer->setProjection2D(Size(kWidth, kHeight));
        for (int t = 0; t < kTextures; ++t) {
            std::vector<uint8_t> pixels(64 * 64 * 4);
            for (size_t i = 0; i < pixels.size(); i += 4) {
                pixels[i] = static_cast<uint8_t>(50 * t);
                // i is a byte offset, so the green value goes up by one every 16 pixels. The last
                // pixel starts at 16380, which gives 255, so the ramp fills the byte without
                // wrapping.
                pixels[i + 1] = static_cast<uint8_t>(i / 64);
                pixels[i + 2] = 200;
                pixels[i + 3] = 255;
            }
            auto* texture = new Texture2D();
            texture->initWithData(pixels.data(), 64, 64, true);
            sc->textures.emplace_back(texture);
            // The vector's RefPtr keeps the texture alive; this gives back the reference that came
            // from new.
            texture->release();
        }
        // A fixed seed gives the same scatter in each run, so that times can be compared between
        // runs.
        Random::seed(42);
        for (int i = 0; i < kQuads; ++i) {
            V3F_C4B_T2F_Quad q;
            // The quad is 64 units a side, like the texture, with its lower left corner at the
            // local origin. The texture's v runs downwards: 0 at the top corners, 1 at the bottom.
            q.tl = {Vec3(0, 64, 0), Color4B::WHITE, Tex2F(0, 0)};
            q.bl = {Vec3(0, 0, 0), Color4B::WHITE, Tex2F(0, 1)};
            q.tr = {Vec3(64, 64, 0), Color4B::WHITE, Tex2F(1, 0)};
            q.br = {Vec3(64, 0, 0), Color4B::WHITE, Tex2F(1, 1)};
            sc->quads.push_back(q);
            float x = static_cast<float>(Random::range(0, kWidth - 64));
            float y = static_cast<float>(Random::range(0, kHeight - 64));
            // The rotation is applied first and the translation after it, so each quad turns about
            // its own lower left corner and that corner stays at (x, y). In the other order the
            // rotation would swing the positions about the world's origin. The angle grows with i,
            // from 0 to 4.99.
            sc->transforms.push_back(Mat4::translation(x, y) *
                                     Mat4::fromAffine(AffineTransform::rotation(static_cast<float>(i) * 0.01f)));
        }
        // Sized once, here. Frames init the same commands again in place, so the timed loop
        // doesn't grow the container.
        sc->commands.resize(kQuads);
        return sc;
    }();
    return s;
}

void renderFrame(benchmark::State& state, bool grouped) {
    Scene* s = scene();
    if (!s->context) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    // Looked up before the loop, which keeps the cache search out of the frame time.
    GLProgramState* program =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    Renderer& renderer = *s->renderer;
    for (auto _ : state) {
        renderer.resetStats();
        renderer.clear(Color4F(0.1f, 0.1f, 0.1f, 1));
        for (int i = 0; i < kQuads; ++i) {
            // Grouped: quads 0 to 99 give 0, 100 to 199 give 1, up to 499, which gives 4.
            // Interleaved: 0, 1, 2, 3, 4, 0 and so on, so no two neighbours share a texture.
            int texture = grouped ? i / (kQuads / kTextures) : i % kTextures;
            QuadCommand& command = s->commands[static_cast<size_t>(i)];
            command.init(0, s->textures[static_cast<size_t>(texture)].get(), program, BlendFunc::ALPHA_PREMULTIPLIED,
                         &s->quads[static_cast<size_t>(i)], 1, s->transforms[static_cast<size_t>(i)]);
            // The renderer gets a pointer, so the command has to live until render() below; it
            // belongs to the shared scene and outlasts the frame.
            renderer.addCommand(&command);
        }
        renderer.render();
        glFinish();
    }
    // These are the figures of the last frame, since the loop resets the stats at the start of
    // each one.
    state.counters["draw_calls"] = renderer.getStats().drawCalls;
    state.counters["vertices"] = renderer.getStats().vertices;
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

void BM_Render500QuadsInterleaved(benchmark::State& state) { renderFrame(state, false); }
void BM_Render500QuadsGrouped(benchmark::State& state) { renderFrame(state, true); }

// Compared with the grouped case, this adds the cost of the node tree. The sprites are made before
// the loop, and root, local to this call, holds them while it runs.
void BM_Visit500MovingSprites(benchmark::State& state) {
    Scene* s = scene();
    if (!s->context) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    RefPtr<Node> root = Node::create();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kQuads; ++i) {
        // Textures are given out in runs of 100, so siblings added one after another mostly share
        // one, as in the grouped case.
        Sprite* sprite = Sprite::createWithTexture(s->textures[static_cast<size_t>(i / (kQuads / kTextures))].get());
        // Elements 12 and 13 of the matrix are its translation, the random x and y. Only the place
        // is taken over; the rotation is set separately below.
        sprite->setPosition(s->transforms[static_cast<size_t>(i)].m[12], s->transforms[static_cast<size_t>(i)].m[13]);
        sprite->setRotation(static_cast<float>(i));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    Renderer& renderer = *s->renderer;
    for (auto _ : state) {
        // Turning the sprites is part of the timed frame, and it means that no visit meets an
        // unchanged tree.
        for (Sprite* sprite : sprites) sprite->setRotation(sprite->getRotation() + 1);
        renderer.resetStats();
        renderer.clear(Color4F(0.1f, 0.1f, 0.1f, 1));
        root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
        glFinish();
    }
    state.counters["draw_calls"] = renderer.getStats().drawCalls;
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

// Wall time, because glFinish may wait for drawing done outside this thread, which the thread's
// processor time would miss. The frames_per_s rates follow the same clock.
BENCHMARK(BM_Render500QuadsInterleaved)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Render500QuadsGrouped)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Visit500MovingSprites)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
