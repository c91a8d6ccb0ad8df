// Frame cost of particles: 10 live systems of 100 particles each (gravity emitters, spinning,
// one texture), stepped by 1/60 s and drawn into the offscreen default framebuffer. One iteration
// is one frame: every system's update, the visit, render and glFinish. A second case times the
// updates alone.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"

using namespace engine;

namespace {

// Both cases build their load from these: kSystems * kParticles is 1000 particles when every
// system is full, and particles_per_s is worked out from that product.
constexpr int kSystems = 10;
constexpr int kParticles = 100;
constexpr int kWidth = 1363;
constexpr int kHeight = 768;
constexpr float kDt = 1.0f / 60.0f;

ValueMap settings() {
    ValueMap d;
    // The parameter is a double, so the counts and the GL blend enums are stored as doubles too,
    // like the fractions.
    auto set = [&](const char* key, double v) { d[key] = Value(v); };
    set("maxParticles", kParticles);
    set("duration", -1);
    set("particleLifespan", 2.0);
    set("particleLifespanVariance", 0.2);
    set("emissionRate", 200);  // more than the lives allow: the systems stay full
    set("angle", 90);
    set("angleVariance", 30);
    set("speed", 120);
    set("speedVariance", 20);
    set("gravityy", -60);
    set("radialAcceleration", 5);
    set("tangentialAcceleration", 10);
    set("startParticleSize", 24);
    set("startParticleSizeVariance", 8);
    set("finishParticleSize", 8);
    set("rotationEnd", 360);
    set("startColorRed", 1);
    set("startColorGreen", 0.6);
    set("startColorAlpha", 1);
    set("finishColorBlue", 1);
    set("finishColorAlpha", 0.2);
    set("sourcePositionVariancex", 20);
    set("blendFuncSource", GL_SRC_ALPHA);
    set("blendFuncDestination", GL_ONE);
    return d;
}

// The systems vector holds plain pointers and owns nothing; the systems are children of root, so
// root has to stay for as long as the vector is used.
struct World {
    std::unique_ptr<EglContext> context;
    std::unique_ptr<Renderer> renderer;
    RefPtr<Texture2D> texture;
    RefPtr<Node> root;
    std::vector<ParticleSystemQuad*> systems;
};

// Built on the first call and never deleted, so both cases and every repeated run share it. The
// particles go on from where the previous run left them, and none of the setup falls inside a
// timed loop.
World* world() {
    static World* w = [] {
        auto* wd = new World();
        wd->context = EglContext::create(kWidth, kHeight);
        // Here renderer and root are still null. Callers test context before they touch anything
        // else.
        if (!wd->context) return wd;
        wd->renderer = std::make_unique<Renderer>();
        wd->renderer->setViewport(0, 0, kWidth, kHeight);
        wd->renderer->setProjection2D(Size(kWidth, kHeight));
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), 16, 16, true);
        wd->texture = texture;
        // The RefPtr now holds its own reference, so the one from new is given back. The plain
        // pointer stays valid for setTexture below.
        texture->release();
        // Seeded before the systems are made and stepped, so that what they draw from Random
        // repeats from run to run.
        Random::seed(3);
        wd->root = Node::create();
        ValueMap d = settings();
        for (int i = 0; i < kSystems; ++i) {
            ParticleSystemQuad* s = ParticleSystemQuad::create(d);
            s->setTexture(texture);
            // The emitters stand in a row from x = 100 to 100 + 120 * 9 = 1180, inside the 1363
            // width.
            s->setPosition(Vec2(100.0f + 120.0f * static_cast<float>(i), 200.0f));
            wd->root->addChild(s);
            wd->systems.push_back(s);
        }
        // Fill every system before timing.
        for (int frame = 0; frame < 120; ++frame)
            for (ParticleSystemQuad* s : wd->systems) s->update(kDt);
        return wd;
    }();
    return w;
}

void BM_Particles10x100UpdateAndDraw(benchmark::State& state) {
    World* w = world();
    if (!w->context) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    Renderer& renderer = *w->renderer;
    int live = 0;
    for (auto _ : state) {
        for (ParticleSystemQuad* s : w->systems) s->update(kDt);
        // Reset in each frame, so that draw_calls, read after the loop, is the count of the last
        // frame and not a sum over the run.
        renderer.resetStats();
        renderer.clear(Color4F(0, 0, 0, 1));
        w->root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
        glFinish();
    }
    // Summed after the timing, as a check on the load: 1000 means the systems were full at the
    // end, and less means the last frames did less work than the name says.
    for (ParticleSystemQuad* s : w->systems) live += s->getParticleCount();
    state.counters["live_particles"] = live;
    state.counters["draw_calls"] = renderer.getStats().drawCalls;
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Particles10x100UpdateOnly(benchmark::State& state) {
    World* w = world();
    if (!w->context) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    for (auto _ : state)
        for (ParticleSystemQuad* s : w->systems) s->update(kDt);
    // Each iteration counts as 10 * 100 = 1000 particles, the capacity and not the live count, so
    // the figure holds only while the systems are full.
    state.counters["particles_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSystems * kParticles, benchmark::Counter::kIsRate);
}

}  // namespace

// Wall time: the rasteriser works on threads of its own until glFinish returns.
BENCHMARK(BM_Particles10x100UpdateAndDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Left on the default processor time: the loop only calls update on this thread and waits for no
// drawing. The particles_per_s rate is therefore per second of processor time.
BENCHMARK(BM_Particles10x100UpdateOnly)->Unit(benchmark::kMicrosecond);
