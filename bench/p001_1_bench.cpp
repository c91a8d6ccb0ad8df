// Main-thread time per frame of the rabbit's ear game in its busiest step, the germ spray (step
// 2): the bottle held over the ears, every frame hit tests of the probe against each germ and
// both ears, germs animating, smoke puffs made every 0.15 s and fading, then the frame drawn. The
// game runs on the design resolution (1363 x 768) from the generated pack, played there with the
// finger as a test plays it (bandages thrown, the tray in). One iteration is one frame
// (Director::stepFrame); "_finish" adds glFinish so the GL work the frame queued is inside the
// time. Counters: the median and the worst frame, in milliseconds.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "foundation/GameUtils.h"
#include "games/care/P001_1.h"
#include "screens/SceneBaseLinks.h"
#include "support/AudioRecordingBackend.h"
#include "support/GamePack.h"
#include "support/GlTestContext.h"
#include "support/TouchInjector.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class BenchScene : public P001_1 {
public:
    using P001_1::_germContactTimes;
    using P001_1::_germs;
    using P001_1::_sprayBottle;
    using P001_1::_step;
};

Vec2 centreOf(Node* node) {
    const Rect r = GameUtils::getCollideRectInNode(node, nullptr);
    return Vec2(r.getMidX(), r.getMidY());
}

void frames(int n) {
    for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(kDt);
}

struct Game {
    testing_support::GamePackPaths* paths = nullptr;
    testing_support::AudioTestScope* audio = nullptr;
    testing_support::TouchInjector* touches = nullptr;
    BenchScene* scene = nullptr;
    Vec2 finger;
    bool ok = false;

    void move(const Vec2& world) {
        finger = world;
        touches->move(0, touches->screenOfWorld(world));
    }
    // The finger moved so that the probe's centre is on the point.
    void probeTo(const Vec2& target) {
        const Vec2 gap = target - centreOf(scene->getTouchNode());
        move(finger + gap);
    }
};

// Played to step 2 with the bottle held on the first germ; kept for the whole run.
Game& game() {
    static Game g;
    static const bool ready = [] {
        EglContext* context = testing_support::sharedGlContext();
        if (!context) return false;
        Clock::useVirtualTime();
        Random::seed(7);
        Director* director = Director::getInstance();
        director->reset();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1363, 768));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1363, 768, ResolutionPolicy::FIXED_HEIGHT);
        context->makeCurrent();
        if (!director->initRendering(context)) return false;
        // No banner (it needs the started bridge), and the scene switch held: the bench stays in
        // the game.
        QXUtils::setAdsDisabled(true);
        SceneBaseLinks::setSceneSwitch([](int, void*, bool) {});
        UserDefault::getInstance()->setFilePath(
            (std::filesystem::temp_directory_path() / ("p001_1_bench_" + std::to_string(::getpid()) + ".xml")).string());
        g.paths = new testing_support::GamePackPaths();
        FileUtils::getInstance()->purgeCachedEntries();
        g.audio = new testing_support::AudioTestScope();
        g.touches = new testing_support::TouchInjector();
        Scene* running = Scene::create();
        director->runWithScene(running);
        frames(1);
        g.scene = static_cast<BenchScene*>(PBase::createScene<BenchScene>(nullptr));
        if (!g.scene) return false;
        running->addChild(g.scene);
        frames(132);  // the zoom, the bin up
        Node* bin = g.scene->getTrash();
        for (const char* name : {"bandage_L", "bandage_R"}) {
            Node* bandage = g.scene->getSceneJson()->getSubNode(name);
            g.touches->down(0, g.touches->screenOfWorld(centreOf(bandage)));
            frames(1);
            g.touches->up(0, g.touches->screenOfWorld(centreOf(bin)));
            frames(78);
        }
        frames(132);  // the bin down, the tray in
        if (g.scene->_step != 2 || g.scene->_germs.empty()) return false;
        g.finger = centreOf(g.scene->_sprayBottle);
        g.touches->down(0, g.touches->screenOfWorld(g.finger));
        frames(8);
        g.probeTo(centreOf(g.scene->_germs[0]));
        frames(1);
        return true;
    }();
    g.ok = ready;
    return g;
}

void sprayFrames(benchmark::State& state, bool finish) {
    Game& g = game();
    if (!g.ok) {
        state.SkipWithError("no GL context, or the game did not reach its spray step");
        return;
    }
    glFinish();  // nothing queued from before counts
    std::vector<double> ms;
    size_t germ = 0;
    int onGerm = 0;
    for (auto _ : state) {
        // A germ bursts after 0.8 s of contact: 40 frames on each, its time cleared before, keep
        // every germ alive and the probe on the ears, so each frame does the step's whole work.
        if (++onGerm == 40) {
            onGerm = 0;
            germ = (germ + 1) % g.scene->_germs.size();
            g.scene->_germContactTimes[germ] = 0;
        }
        g.probeTo(centreOf(g.scene->_germs[germ]));
        const auto start = std::chrono::steady_clock::now();
        Director::getInstance()->stepFrame(kDt);
        if (finish) glFinish();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

void BM_P001_1_SprayStepFrame(benchmark::State& state) { sprayFrames(state, false); }
void BM_P001_1_SprayStepFrame_finish(benchmark::State& state) { sprayFrames(state, true); }

BENCHMARK(BM_P001_1_SprayStepFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P001_1_SprayStepFrame_finish)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
