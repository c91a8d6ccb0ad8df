// Coverage step cost on the main thread, on an erase surface the size of the largest coverage
// picture the game layouts hold (420 x 440, the animal's whole box), with the 40 x 40 round brush at
// pen size 4.0 (the largest pen of the coverage steps):
//   - BM_CoverageDragStep: one drag step as the clipper's will-move handler does it: a pen line from
//     the last probe point (about 12 pixels) and the composition of the whole canvas into the
//     surface, rendered at once; glFinish closes each step so that the GL work is inside the time.
//   - BM_CoverageCheck: one periodic test: the surface read back and every pixel walked.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Scene.h"
#include "games/care/CoverageSurface.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 440;
constexpr int kBrush = 40;
constexpr float kPenSize = 4.0f;
constexpr int kSteps = 200;

struct Bench {
    CoverageSurface surface;
    Node* probe = nullptr;
    std::vector<Vec2> path;  // probe points (layer space) of a zigzag over the picture
    bool ok = false;
};

bool writePicture(const std::string& path, int width, int height, bool round) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = x + 0.5f - width / 2.0f, dy = y + 0.5f - height / 2.0f;
            if (round && dx * dx + dy * dy > width * width / 4.0f) continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 200, p[1] = 160, p[2] = 120, p[3] = 255;
        }
    }
    Image image;
    return image.initWithRawData(rgba.data(), width, height, true) && image.saveToFile(path, false);
}

Bench& bench() {
    static Bench s;
    static const bool ready = [] {
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1363, 768));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1363, 768, ResolutionPolicy::FIXED_HEIGHT);
        if (!director->initRendering()) return false;
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("coverage_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder + "/pen");
        if (!writePicture(folder + "/pen/solid_brush.png", kBrush, kBrush, true) ||
            !writePicture(folder + "/hair.png", kWidth, kHeight, false))
            return false;
        FileUtils::getInstance()->addSearchPath(folder, true);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->stepFrame(1.0f / 60);
        QXLayer* layer = QXLayer::create();
        scene->addChild(layer);
        QXSprite* hair = QXSprite::create("hair.png", true);
        if (!hair) return false;
        hair->setPosition(Vec2(681, 384));
        layer->addChild(hair);
        s.probe = Node::create();
        layer->addChild(s.probe);
        if (!s.surface.build(hair, CoverageMode::Erase, kPenSize)) return false;
        const Rect box = s.surface.getRect();
        for (int i = 0; i <= kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            s.path.emplace_back(box.getMinX() + 20 + t * (kWidth - 40),
                                box.getMidY() + (kHeight / 2 - 30) * std::sin(t * 12.0f));
        }
        s.probe->setPosition(s.path[0]);
        s.surface.beginStroke(s.probe);
        s.ok = true;
        return true;
    }();
    (void)ready;
    return s;
}

void BM_CoverageDragStep(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        i = i % kSteps + 1;
        b.probe->setPosition(b.path[i]);
        b.surface.moveStroke(b.probe, true);
        glFinish();
    }
    state.counters["pixels"] = kWidth * kHeight;
}
BENCHMARK(BM_CoverageDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CoverageCheck(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    int remaining = 0;
    for (auto _ : state) {
        remaining = b.surface.countPixels();
        benchmark::DoNotOptimize(remaining);
    }
    state.counters["remaining"] = remaining;
}
BENCHMARK(BM_CoverageCheck)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
