// Main-thread CPU time per frame (one Director::stepFrame: scheduler, actions, update, visit and
// draw-call submission; the GL flush is outside) of the scenes that cost the most: the clinic map
// with a patient waiting in each of its six rooms, and every built treatment game in its heaviest
// step, with the finger doing that step's work. Scenes come from their registrations and the
// generated pack, on the design resolution (1363 x 768), measured with the clock of the host's
// frame-time report (the thread's CPU time). Counters: the median and the worst frame, in
// microseconds.
//
// A game joins with one row of kHeaviest: its number, the step, and what the finger does there,
// in the host scripts' node paths (host/scripts/README.md): the tool pressed, the point of it
// that is aimed (its probe), and the node that point sweeps over, row by row, a move a frame.
// The game is brought to the step with its step setter (the step's number set, then nextStep, as
// the games' tests jump to a step); when the step ends under the finger the game is built again
// and brought back, outside the measured frames.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <unistd.h>

#include <algorithm>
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
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/MessageTemplate.h"
#include "foundation/PLoader.h"
#include "games/care/TreatmentScene.h"
#include "host/native/FrameTimes.h"
#include "host/native/HostInspect.h"
#include "host/native/HostLoop.h"
#include "screens/MissionManager.h"
#include "screens/SceneBaseLinks.h"
#include "support/AudioRecordingBackend.h"
#include "support/GamePack.h"
#include "support/GlTestContext.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 600;

// One heaviest step of a built game; every path is a host script's node path.
struct HeaviestStep {
    int game;
    int step;
    const char* tool;    // pressed at its centre and kept down ("" for a step that needs no finger)
    const char* probe;   // the point of the held tool that does the work
    const char* target;  // what the probe sweeps over
};

// clang-format off
const HeaviestStep kHeaviest[] = {
    {1, 2, "p001_rabbit_game01/layer_plate/layer_spraybottle", "p001_rabbit_game01/layer_spraybottle/touch_node", "p001_rabbit_game01/virusPos01"},
};
// clang-format on

// The engine set up once as the host has it, minus the Java side: the generated pack, the
// recording audio backend, the message table, a store in a temporary file, no advertisements,
// and the scene switch and the report card held so that a scene stays on.
bool engineReady() {
    static const bool ready = [] {
        EglContext* context = testing_support::sharedGlContext();
        if (!context) return false;
        Clock::useVirtualTime(1767268800000);
        Director* director = Director::getInstance();
        director->reset();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1363, 768));
        director->setOpenGLView(view);
        host::setDesignResolution(view);
        context->makeCurrent();
        if (!director->initRendering(context)) return false;
        QXUtils::setAdsDisabled(true);
        SceneBaseLinks::setSceneSwitch([](int, void*, bool) {});
        SceneBaseLinks::setReportCard({[](int, std::function<void()>) -> Node* { return Node::create(); },
                                       [](Node*) {}});
        UserDefault::getInstance()->setFilePath(
            (std::filesystem::temp_directory_path() / ("frames_bench_" + std::to_string(::getpid()) + ".xml")).string());
        new testing_support::GamePackPaths();  // kept for the run
        FileUtils::getInstance()->purgeCachedEntries();
        new testing_support::AudioTestScope();
        MessageTemplate::InitData();
        director->runWithScene(Scene::create());
        director->stepFrame(kDt);
        return true;
    }();
    return ready;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) {
        Director::getInstance()->stepFrame(kDt);
        glFlush();
    }
}

// The scene of the game number, built by its registration, in place of what runs.
Node* enter(int gameNumber) {
    Scene* running = Director::getInstance()->getRunningScene();
    running->removeAllChildren();
    frames(1);
    Random::seed(7);
    PLoader* loader = PLoader::getLoader(gameNumber);
    Node* scene = loader ? loader->getCreateSceneSelector()(nullptr) : nullptr;
    if (scene) running->addChild(scene);
    return scene;
}

// The step setter the games' tests use, for any game: the step's number, then nextStep.
struct StepSetter : TreatmentScene {
    static void jumpTo(TreatmentScene* game, int step) {
        game->*(&StepSetter::_step) = step;
        game->nextStep();
    }
};

Vec2 centreOnScreen(const std::string& path) {
    Node* node = host::findNode(path);
    if (!node) return Vec2(-1, -1);
    const Rect r = host::screenRectOf(node);
    return Vec2(r.getMidX(), r.getMidY());
}

// One frame measured: the thread's CPU time of the frame, in microseconds.
double measuredFrame() {
    const int64_t start = host::FrameTimes::threadNanos();
    Director::getInstance()->stepFrame(kDt);
    const int64_t end = host::FrameTimes::threadNanos();
    glFlush();
    return static_cast<double>(end - start) / 1000.0;
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[(us.size() - 1) / 2];
    state.counters["worst_us"] = us.back();
}

void BM_MapAllRoomsBusy(benchmark::State& state) {
    if (!engineReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    // A patient waiting in each room (the rabbit's, poodle's, parrot's, dog's, cat's and panda's
    // first games), the map entered at a saved position (no tour), its idles and bubbles running.
    MissionManager::setGameInfos({1, 3, 5, 7, 9, 11});
    MissionManager::setGameStates(std::vector<int>(6, MissionManager::kWaiting));
    GameSaveData::getInstance()->setIntoPos(Vec2(0, 0));
    if (!enter(17)) {
        state.SkipWithError("no clinic map");
        return;
    }
    frames(120);
    std::vector<double> us;
    for (auto _ : state) {
        us.push_back(measuredFrame());
        state.SetIterationTime(us.back() / 1e6);
    }
    report(state, us);
}
BENCHMARK(BM_MapAllRoomsBusy)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The finger on a game's heaviest step.
class Player {
public:
    explicit Player(const HeaviestStep& row) : _row(row) {}

    // The game built and brought to the step, the tool pressed; false when it could not be.
    bool bring() {
        if (_down) host::touch(host::TouchPhase::Cancel, 0, _at.x, _at.y);
        _down = false;
        _game = dynamic_cast<TreatmentScene*>(enter(_row.game));
        if (!_game) return false;
        frames(240);  // the entry and its first step's start
        StepSetter::jumpTo(_game, _row.step);
        frames(180);  // the step's tool onto the plate
        if (_game->getStep() != _row.step) return false;
        if (!*_row.tool) return true;
        _at = centreOnScreen(_row.tool);
        if (_at.x < 0) return false;
        host::touch(host::TouchPhase::Down, 0, _at.x, _at.y);
        _down = true;
        frames(10);
        _move = 0;
        return true;
    }

    bool inStep() const { return _game && _game->getStep() == _row.step; }

    // Before a frame: the probe a move further along its sweep over the target (three rows, left
    // to right then back, sixteen moves a row).
    void move() {
        if (!_down || !*_row.target) return;
        Node* target = host::findNode(_row.target);
        const Vec2 probe = centreOnScreen(_row.probe);
        if (!target || probe.x < 0) return;
        constexpr int kRows = 3, kMoves = 16;
        const Rect r = host::screenRectOf(target);
        const int row = (_move / kMoves) % kRows;
        int k = _move % kMoves;
        if (row % 2 == 1) k = kMoves - 1 - k;
        ++_move;
        const Vec2 to(r.getMinX() + r.size.width * (k + 0.5f) / kMoves, r.getMinY() + r.size.height * (row + 0.5f) / kRows);
        _at = _at + (to - probe);
        host::touch(host::TouchPhase::Move, 0, _at.x, _at.y);
    }

private:
    const HeaviestStep& _row;
    TreatmentScene* _game = nullptr;
    Vec2 _at;
    bool _down = false;
    int _move = 0;
};

void heaviestStep(benchmark::State& state, const HeaviestStep& row) {
    if (!engineReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    Player player(row);
    if (!player.bring()) {
        state.SkipWithError("the game did not reach the step");
        return;
    }
    std::vector<double> us;
    int rebuilt = 0;
    for (auto _ : state) {
        if (!player.inStep()) {
            ++rebuilt;
            if (!player.bring()) {
                state.SkipWithError("the game did not reach the step again");
                break;
            }
        }
        player.move();
        us.push_back(measuredFrame());
        state.SetIterationTime(us.back() / 1e6);
    }
    report(state, us);
    state.counters["rebuilt"] = rebuilt;
}

const bool kRegistered = [] {
    for (const HeaviestStep& row : kHeaviest) {
        const std::string name = "BM_HeaviestStep/game" + std::to_string(row.game) + "_step" + std::to_string(row.step);
        benchmark::RegisterBenchmark(name.c_str(), [&row](benchmark::State& state) { heaviestStep(state, row); })
            ->UseManualTime()
            ->Iterations(kFrames)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
