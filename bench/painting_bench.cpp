// Painting cost: a 200-step drag over a 512 x 512 canvas with the 16-pixel solid brush (a 4 x 4
// brush at pen size 4, as the coverage games paint), each step one pen line of about 12 pixels,
// rendered at once as the canvas does; then a pixel count of the painted picture (read-back and
// walk). The drag case reports the time per drag step (iterations are steps); glFinish closes
// every drag so that the GL work is inside the time.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "engine/base/Ref.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Scene.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXPen.h"

using namespace engine;

namespace {

constexpr int kSize = 512;
constexpr int kSteps = 200;

struct Painting {
    QXCanvas* canvas = nullptr;  // retained
    std::vector<Vec2> drag;      // view points of the drag
    bool ok = false;
};

Painting& painting() {
    static Painting p = [] {
        Painting s;
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, kSize, kSize));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kSize, kSize, ResolutionPolicy::FIXED_HEIGHT);
        if (!director->initRendering()) return s;
        // The brush: a 4 x 4 opaque white picture in a temporary folder.
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("painting_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder + "/pen");
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        Image brush;
        if (!brush.initWithRawData(white.data(), 4, 4, true) || !brush.saveToFile(folder + "/pen/solid_brush.png", false))
            return s;
        FileUtils::getInstance()->addSearchPath(folder, true);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->stepFrame(1.0f / 60);
        s.canvas = QXCanvas::create(kSize, kSize);
        s.canvas->retain();
        QXPen* pen = QXPen::create("pen/solid_brush.png");
        if (!pen) return s;
        pen->setPenSize(4.0f);
        s.canvas->setPen(pen);
        scene->addChild(s.canvas);
        // A zigzag over the whole canvas: 200 steps of about 12 pixels.
        for (int i = 0; i <= kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            const Vec2 world(16 + t * (kSize - 32), kSize / 2 + (kSize / 2 - 24) * std::sin(t * 12.0f));
            s.drag.push_back(director->convertToUI(world));
        }
        s.ok = true;
        return s;
    }();
    return p;
}

void paintDrag(Painting& p) {
    auto* touch = new Touch();
    touch->setTouchInfo(0, p.drag[0].x, p.drag[0].y);
    p.canvas->doTouchBegan(touch);
    for (int i = 1; i <= kSteps; ++i) {
        touch->setTouchInfo(0, p.drag[i].x, p.drag[i].y);
        p.canvas->doTouchMoved(touch);
    }
    p.canvas->doTouchEnded(touch);
    touch->release();
}

void BM_DragStep(benchmark::State& state) {
    Painting& p = painting();
    if (!p.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    for (auto _ : state) {
        p.canvas->clear(0, 0, 0, 0);
        paintDrag(p);
        glFinish();
    }
    // Seconds per drag step.
    state.counters["per_step"] =
        benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["painted"] = p.canvas->countPaintedPixels().painted;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CountPaintedPixels(benchmark::State& state) {
    Painting& p = painting();
    if (!p.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    p.canvas->clear(0, 0, 0, 0);
    paintDrag(p);
    int painted = 0;
    for (auto _ : state) {
        painted = p.canvas->countPaintedPixels().painted;
        benchmark::DoNotOptimize(painted);
    }
    state.counters["painted"] = painted;
}
BENCHMARK(BM_CountPaintedPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
