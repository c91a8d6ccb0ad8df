// Main-thread CPU time per frame (one Director::stepFrame: scheduler, actions, update, visit and
// draw-call submission; the GL flush is outside) of the scenes that cost the most: the clinic map
// with a patient waiting in each of its six rooms, and every built treatment game in its heaviest
// step, with the finger doing that step's work. Scenes come from their registrations and the
// generated pack, on the design resolution (1363 x 768), measured with the clock of the host's
// frame-time report (the thread's CPU time). Counters: the median and the worst frame, in
// microseconds, and the draw calls and vertices of a frame.
//
// A game joins with one row of kHeaviest: its number, the step, and what the finger does there,
// in the host scripts' node paths (host/scripts/README.md): the nodes tapped first (a choice),
// the tool pressed, the point of it that is aimed (its probe), and the node that point sweeps
// over, row by row, a move a frame; where the tool lets go of the finger by itself (a hunt's hero
// that stays at each germ it meets), the finger is lifted and the tool taken again every few moves.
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
#include "engine/renderer/Renderer.h"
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

// One heaviest step of a built game. Paths are a host script's node paths below the layout.
struct HeaviestStep {
    int game;
    int step;
    const char* layout;  // the game's layout, in front of every path
    const char* taps;    // tapped in turn, a second apart, before the tool is taken ("" for none)
    const char* tool;    // pressed at its centre and kept down ("" for a step that needs no finger)
    const char* probe;   // the point of the held tool that does the work ("": the finger's)
    const char* target;  // what the probe sweeps over
    int regrab = 0;      // the tool taken again after this many moves (0: held throughout)
};

// clang-format off
const HeaviestStep kHeaviest[] = {
    // game step layout               taps                                                           tool                                              probe                                       target
    {1,    3,   "p001_rabbit_game01", "layer_box select03",                                          "layer_cotton",                                   "",                                         "rabbit_dirty_L"},
    {2,    4,   "p001_rabbit_game02", "layer_plate/layer_box_Two layer_pepperbox_type/02/pepperbox_box", "layer_plate/layer_pepperbox/02/pepperbox_pepper", "",                                     "NoseArea"},
    {3,    1,   "p002_poodle_game01", "",                                                            "layer_shaver",                                   "layer_shaver/touch_node",                  "layerHair"},
    {4,    2,   "p002_poodle_game02", "",                                                            "layer_plate/layer_spraybottle",                  "layer_spraybottle/touch_node",             "cat_area"},
    {5,    2,   "p003_parrot_game01", "",                                                            "layer_plate/layer_needle",                       "",                                         "parrot_broken02"},
    {6,    4,   "p003_parrot_game02", "",                                                            "panel_Pills",                                    "",                                         "layer_Box", 16},
    {7,    3,   "p004_dog_game01",    "",                                                            "layer_waterpick",                                "layer_waterpick/touch_node",               "layer_teeth_black_Area/03"},
    {8,    4,   "p004_dog_game02",    "layer_plate/layer_box_Two layer_pepperbox_type/02/pepperbox_box", "layer_plate/layer_pepperbox/02/pepperbox_pepper", "",                                     "NoseArea"},
    {9,    4,   "p005_cat_game01",    "layer_box select05",                                          "layer_ointment",                                 "layer_ointment/layer_ointment05/touch_node", "cat_blisters03_1"},
    {10,   2,   "p005_cat_game02",    "",                                                            "layer_plate/layer_spraybottle",                  "layer_spraybottle/touch_node",             "cat_area"},
    {11,   1,   "p006_panda_game01",  "",                                                            "layer_shaver",                                   "layer_shaver/touch_node",                  "panda_foot_hair"},
    {12,   4,   "p006_panda_game02",  "",                                                            "panel_Pills",                                    "",                                         "layer_Box", 16},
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

// The frames measured: their thread CPU times in microseconds, and what they drew.
struct Measured {
    std::vector<double> us;
    uint64_t drawCalls = 0;
    uint64_t vertices = 0;

    void frame() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->resetStats();
        const int64_t start = host::FrameTimes::threadNanos();
        Director::getInstance()->stepFrame(kDt);
        const int64_t end = host::FrameTimes::threadNanos();
        glFlush();
        us.push_back(static_cast<double>(end - start) / 1000.0);
        drawCalls += renderer->getStats().drawCalls;
        vertices += renderer->getStats().vertices;
    }
    double last() const { return us.back(); }

    // Counters: the median and the worst frame, and draw calls and vertices a frame.
    void report(benchmark::State& state) {
        if (us.empty()) return;
        const double frames = static_cast<double>(us.size());
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[(us.size() - 1) / 2];
        state.counters["worst_us"] = us.back();
        state.counters["draws"] = static_cast<double>(drawCalls) / frames;
        state.counters["vertices"] = static_cast<double>(vertices) / frames;
    }
};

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
    Measured measured;
    for (auto _ : state) {
        measured.frame();
        state.SetIterationTime(measured.last() / 1e6);
    }
    measured.report(state);
}
BENCHMARK(BM_MapAllRoomsBusy)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The finger on a game's heaviest step.
class Player {
public:
    explicit Player(const HeaviestStep& row) : _row(row) {}
    // The finger taken off, so that the next row's finger is a new one.
    ~Player() { letGo(); }

    // The game built and brought to the step, the tool pressed; false when it could not be.
    bool bring() {
        letGo();
        _game = dynamic_cast<TreatmentScene*>(enter(_row.game));
        if (!_game) return false;
        frames(240);  // the entry and its first step's start
        if (_game->getStep() != _row.step) {
            StepSetter::jumpTo(_game, _row.step);
            frames(180);  // the step's tool onto the plate
        }
        for (const std::string& tap : QXUtils::split(_row.taps, " ")) {
            if (tap.empty()) continue;
            const Vec2 at = centreOnScreen(tap);
            if (at.x < 0) return false;
            host::touch(host::TouchPhase::Down, 0, at.x, at.y);
            frames(1);
            host::touch(host::TouchPhase::Up, 0, at.x, at.y);
            frames(60);
        }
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
        if (_row.regrab > 0 && _move > 0 && _move % _row.regrab == 0) regrab();
        Node* target = host::findNode(path(_row.target));
        const Vec2 probe = *_row.probe ? centreOnScreen(_row.probe) : _at;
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
    void letGo() {
        if (_down) host::touch(host::TouchPhase::Cancel, 0, _at.x, _at.y);
        _down = false;
    }
    // The finger lifted where it is and put down on the tool where the tool now is.
    void regrab() {
        const Vec2 tool = centreOnScreen(_row.tool);
        if (tool.x < 0) return;
        host::touch(host::TouchPhase::Up, 0, _at.x, _at.y);
        _at = tool;
        host::touch(host::TouchPhase::Down, 0, _at.x, _at.y);
    }

    std::string path(const std::string& below) const { return std::string(_row.layout) + "/" + below; }
    Vec2 centreOnScreen(const std::string& below) const {
        Node* node = host::findNode(path(below));
        if (!node) return Vec2(-1, -1);
        const Rect r = host::screenRectOf(node);
        return Vec2(r.getMidX(), r.getMidY());
    }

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
    Measured measured;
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
        measured.frame();
        state.SetIterationTime(measured.last() / 1e6);
    }
    measured.report(state);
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
