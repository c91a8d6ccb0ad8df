// Loading a layout of 301 nodes (10 layers, each with 14 sprites, 14 system-font labels and one
// nested layout of one sprite, plus one skeleton; a timeline of 20 node timelines) through
// QXLayerJson::create, against the JSON reader alone on the same file.
//
// Warm: the file is in the OS cache and its textures and skeleton data are in the engine's caches
// (the state the background preloader leaves before a screen loads its layout). Each iteration
// of BM_LayoutLoad builds the whole layer (timed) and frees it again (not timed); BM_LayoutFree
// times the freeing alone, so that the two add up to a screen's load and unload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "toolkit/QXLayerJson.h"

using namespace engine;

namespace {

constexpr int kLayers = 10;
constexpr int kSpritesPerLayer = 14;
constexpr int kLabelsPerLayer = 14;
const char* const kPictures[] = {"red.png", "green.png", "blue.png"};

std::string layoutJson() {
    std::string j = R"({"Content": {"Content": {"ObjectData": {"ctype": "GameNodeObjectData", "Name": "Bench",)"
                    R"( "Children": [)";
    int tag = 1;
    for (int layer = 0; layer < kLayers; ++layer) {
        if (layer) j += ",";
        j += R"({"ctype": "PanelObjectData", "Name": "layer)" + std::to_string(layer) +
             R"(", "Size": {"X": 600.5, "Y": 300.25}, "Position": {"X": )" + std::to_string(layer * 40) +
             R"(, "Y": 20}, "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Children": [)";
        for (int i = 0; i < kSpritesPerLayer; ++i) {
            j += R"({"ctype": "SpriteObjectData", "Name": "sprite)" + std::to_string(layer) + "_" + std::to_string(i) +
                 R"(", "ActionTag": )" + std::to_string(tag++) + R"(, "Tag": )" + std::to_string(i) +
                 R"(, "FileData": {"Type": "Normal", "Path": ")" + kPictures[i % 3] +
                 R"("}, "Position": {"X": )" + std::to_string(i * 30.25) + R"(, "Y": 40.5},)"
                 R"( "Scale": {"ScaleX": 1.5, "ScaleY": 1.5}, "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5},)"
                 R"( "CColor": {"R": 255, "G": 200, "B": 100}, "Alpha": 230, "RotationSkewX": 5, "RotationSkewY": 5,)"
                 R"( "BlendFunc": {"Src": 1, "Dst": 771}},)";
        }
        for (int i = 0; i < kLabelsPerLayer; ++i) {
            j += R"({"ctype": "TextObjectData", "Name": "label)" + std::to_string(layer) + "_" + std::to_string(i) +
                 R"(", "LabelText": "Label )" + std::to_string(i) +
                 R"(", "FontSize": 24, "HorizontalAlignmentType": "HT_Center", "Position": {"X": )" +
                 std::to_string(i * 30) + R"(, "Y": 120}, "CColor": {"R": 20, "G": 40, "B": 60}},)";
        }
        j += R"({"ctype": "ProjectNodeObjectData", "Name": "nested)" + std::to_string(layer) +
             R"(", "FileData": {"Type": "Normal", "Path": "nested_inner.json"}}]})";
    }
    j += R"(, {"ctype": "HVSpineObjectData", "Name": "patient", "JsonFile": {"Path": "patient.json"},)"
         R"( "Skin": "", "AutoPlay": false}]},)";
    j += R"( "Animation": {"Duration": 60, "Speed": 1, "Timelines": [)";
    for (int t = 1; t <= 20; ++t) {
        if (t > 1) j += ",";
        j += R"({"ActionTag": )" + std::to_string(t) +
             R"(, "Property": "Position", "Frames": [{"FrameIndex": 0, "X": 0, "Y": 0}, {"FrameIndex": 60, "X": 50, "Y": 10}]})";
    }
    j += R"(]}, "AnimationList": [{"Name": "all", "StartIndex": 0, "EndIndex": 60}]}}})";
    return j;
}

// Writes the layout beside the test pictures and makes them findable; once per process.
const std::string& layoutFile() {
    static const std::string file = [] {
        const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data";
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "clinic_layout_bench";
        std::filesystem::create_directories(dir);
        const std::filesystem::path path = dir / "bench_layout.json";
        std::ofstream(path) << layoutJson();
        FileUtils::getInstance()->setSearchPaths(
            {dir.string() + "/", (data / "layout").string() + "/", (data / "skeleton").string() + "/"});

        Clock::useVirtualTime();
        // Only warnings and errors: the engine's debug lines would drown the figures.
        setLogSink([](LogPriority priority, const std::string& tag, const std::string& message) {
            if (priority >= LogPriority::Warn) std::fprintf(stderr, "%s: %s\n", tag.c_str(), message.c_str());
        });
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1363, 768));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1363, 768, ResolutionPolicy::FIXED_HEIGHT);
        if (!director->initRendering()) std::fprintf(stderr, "layout_bench: no GL context, sprites load no pictures\n");
        return path.string();
    }();
    return file;
}

void BM_LayoutLoad(benchmark::State& state) {
    const std::string& file = layoutFile();
    {  // warm the caches
        RefPtr<QXLayerJson> warm(QXLayerJson::create(file));
        if (!warm) {
            state.SkipWithError("the layout did not load");
            return;
        }
        state.counters["registered"] = warm->getSubNodeCount();
    }
    AutoreleasePool::getInstance()->clear();
    for (auto _ : state) {
        QXLayerJson* layer = QXLayerJson::create(file);
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
        AutoreleasePool::getInstance()->clear();  // frees the layer and its nodes
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMicrosecond);

// Freeing a built layout: the layer and every node it holds.
void BM_LayoutFree(benchmark::State& state) {
    const std::string& file = layoutFile();
    for (auto _ : state) {
        state.PauseTiming();
        QXLayerJson* layer = QXLayerJson::create(file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer);
        AutoreleasePool::getInstance()->clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayoutFree)->Unit(benchmark::kMicrosecond);

// The same file read and parsed, without building nodes.
void BM_JsonReadAndParse(benchmark::State& state) {
    const std::string& file = layoutFile();
    for (auto _ : state) {
        Json* json = QXLayerJson::readJsonFromFile(file);
        benchmark::DoNotOptimize(json);
        QXLayerJson::disposeJson(json);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JsonReadAndParse)->Unit(benchmark::kMicrosecond);

// Parsing alone, from bytes already in memory.
void BM_JsonParseInMemory(benchmark::State& state) {
    const std::vector<uint8_t> bytes = QXLayerJson::readJsonFileData(layoutFile());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        Json* json = Json_createWithLength(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(json);
        Json_dispose(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_JsonParseInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
