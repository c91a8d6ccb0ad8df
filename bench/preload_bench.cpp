// Preloading ten layouts, each naming eight 256 x 256 pictures and one skeleton (24 bones and
// slots, an animation, a 256 x 256 atlas page): with the preloader (two workers parse and build,
// the texture cache's loader decodes, the main thread steps frames and uploads) beside the same
// work done on the main thread alone (read and scan each layout, load its pictures synchronously,
// build its skeleton). Caches are emptied before every iteration, outside the timing.
//
// Counters of the worker case: frames stepped while preloading, and the longest of those frames
// (the longest the main thread was blocked at once, which is what a loading screen's animation
// feels; on the main thread alone that is the whole time), and, when paced, the most processor
// time the main thread spent in one frame (the frame's own work, without the time it waited to
// be scheduled, which dominates on a loaded machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;

namespace {

constexpr int kLayouts = 10;
constexpr int kPicturesPerLayout = 8;
constexpr int kPictureSize = 256;
constexpr int kBones = 24;
constexpr float kFrameDt = 1.0f / 60.0f;

void writePicture(const std::string& path, uint32_t seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureSize) * kPictureSize * 4);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        const auto x = static_cast<uint8_t>((i / 4) % kPictureSize), y = static_cast<uint8_t>((i / 4) / kPictureSize);
        rgba[i] = static_cast<uint8_t>(x + (state >> 28));
        rgba[i + 1] = static_cast<uint8_t>(y + (state >> 29));
        rgba[i + 2] = static_cast<uint8_t>(seed * 40);
        rgba[i + 3] = 255;
    }
    Image image;
    image.initWithRawData(rgba.data(), kPictureSize, kPictureSize, false);
    image.saveToFile(path, false);
}

std::string skeletonJson() {
    std::string bones = "{ \"name\": \"root\" }", slots, skin, keys;
    for (int b = 0; b < kBones; ++b) {
        const std::string name = std::string("b") + std::to_string(b),
                          parent = b ? std::string("b") + std::to_string(b - 1) : std::string("root");
        bones += ", { \"name\": \"" + name + "\", \"parent\": \"" + parent + "\", \"length\": 10, \"x\": 10, \"rotation\": 5 }";
        slots += std::string(b ? ", " : "") + "{ \"name\": \"" + name + "\", \"bone\": \"" + name + "\", \"attachment\": \"r" +
                 std::to_string(b) + "\" }";
        skin += std::string(b ? ", " : "") + "\"" + name + "\": { \"r" + std::to_string(b) +
                "\": { \"width\": 32, \"height\": 32 } }";
        keys += std::string(b ? ", " : "") + "\"" + name +
                "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0 }, { \"time\": 0.5, \"angle\": 20 }, "
                "{ \"time\": 1, \"angle\": 0 } ], \"translate\": [ { \"time\": 0, \"x\": 0, \"y\": 0 }, "
                "{ \"time\": 1, \"x\": 4, \"y\": 2 } ] }";
    }
    return "{ \"skeleton\": { \"spine\": \"3.4.02\" }, \"bones\": [ " + bones + " ], \"slots\": [ " + slots +
           " ], \"skins\": { \"default\": { " + skin + " } }, \"animations\": { \"idle\": { \"bones\": { " + keys +
           " } } } }";
}

std::string atlasText(const std::string& page) {
    std::string text = "\n" + page + "\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int b = 0; b < kBones; ++b)
        text += std::string("r") + std::to_string(b) + "\n  rotate: false\n  xy: " + std::to_string((b % 8) * 32) + ", " +
                std::to_string((b / 8) * 32) + "\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";
    return text;
}

struct Bench {
    bool ok = false;
    std::unique_ptr<EglContext> context;
    std::vector<std::string> layouts;
    int completed = 0;
};

// Writes the fixtures once into the temporary folder and brings the engine up.
Bench& bench() {
    static Bench* b = [] {
        auto* s = new Bench();
        setLogSink([](LogPriority, const std::string&, const std::string&) {});
        s->context = EglContext::create(64, 64);
        if (!s->context) return s;
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 64, 64));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(64, 64, ResolutionPolicy::FIXED_HEIGHT);
        if (!director->initRendering(s->context.get())) return s;

        FileUtils* files = FileUtils::getInstance();
        const std::string root = files->getTemporaryPath() + "preload_bench/";
        files->createDirectory(root);
        const std::string json = skeletonJson();
        for (int l = 0; l < kLayouts; ++l) {
            const std::string id = std::to_string(l);
            std::string children;
            for (int p = 0; p < kPicturesPerLayout; ++p) {
                const std::string picture = root + "pic" + id + "_" + std::to_string(p) + ".png";
                writePicture(picture, static_cast<uint32_t>(l * kPicturesPerLayout + p));
                children += "{ \"ctype\": \"SpriteObjectData\", \"Name\": \"s" + std::to_string(p) +
                            "\", \"FileData\": { \"Path\": \"" + picture + "\" } }, ";
            }
            writePicture(root + "skel" + id + ".png", 1000u + static_cast<uint32_t>(l));
            files->writeStringToFile(json, root + "skel" + id + ".json");
            files->writeStringToFile(atlasText("skel" + id + ".png"), root + "skel" + id + ".atlas");
            children += "{ \"ctype\": \"HVSpineObjectData\", \"Name\": \"skel\", \"JsonFile\": { \"Path\": \"" + root +
                        "skel" + id + ".json\" } }";
            const std::string layout = "{ \"Content\": { \"Content\": { \"ObjectData\": { \"ctype\": "
                                       "\"LayerObjectData\", \"Name\": \"root\", \"Children\": [ " +
                                       children + " ] } } } }";
            s->layouts.push_back(root + "layout" + id + ".json");
            files->writeStringToFile(layout, s->layouts.back());
        }
        director->getEventDispatcher()->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification,
                                                               [s](EventCustom*) { ++s->completed; });
        s->ok = true;
        return s;
    }();
    return *b;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void emptyCaches() {
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    TextureCache::getInstance()->removeAllTextures();
}

// paced = 0: frames back to back (the machinery's own cost); 1: one frame every 1/60 s, as the
// host steps them (what a loading screen waits).
void BM_PreloadTenLayoutsWithWorkers(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    const bool paced = state.range(0) != 0;
    const auto frameInterval = std::chrono::microseconds(16667);
    QXLayerJsonPreload* preloader = QXLayerJsonPreload::getInstance();
    double frames = 0, longestFrameMs = 0, longestFrameCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        b.completed = 0;
        state.ResumeTiming();
        for (const std::string& layout : b.layouts) preloader->asyncPreload(layout, nullptr, nullptr);
        while (b.completed < kLayouts) {
            const auto start = std::chrono::steady_clock::now();
            // Read only when paced: back to back, the clock's system call would slow every frame.
            const double startCpu = paced ? threadCpuMs() : 0;
            Director::getInstance()->stepFrame(kFrameDt);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longestFrameMs = std::max(longestFrameMs, took.count());
            if (paced) longestFrameCpuMs = std::max(longestFrameCpuMs, threadCpuMs() - startCpu);
            ++frames;
            if (paced) std::this_thread::sleep_until(start + frameInterval);
        }
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["longest_frame_ms"] = longestFrameMs;
    if (paced) state.counters["longest_frame_cpu_ms"] = longestFrameCpuMs;
}
BENCHMARK(BM_PreloadTenLayoutsWithWorkers)->ArgName("paced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreloadTenLayoutsOnMainThreadAlone(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        for (const std::string& layout : b.layouts) {
            PreloadJsonResourceInfo info;
            QXLayerJsonPreload::parseLayoutFile(layout, info);
            for (const std::string& picture : info.images) TextureCache::getInstance()->addImage(picture);
            for (const auto& [json, atlas] : info.skeletons) QXSkeletonDataCache::getInstance()->addSkeletonData(json, atlas);
        }
    }
}
BENCHMARK(BM_PreloadTenLayoutsOnMainThreadAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
