// Animation cost of the skeleton runtime: 20 skeletons of 30 bones and 20 slots, each playing a
// looping idle on track 0 and a one-shot on track 1, stepped 600 frames at 1/60 s. Each frame
// of each skeleton is update + apply + world transforms; the counter "per_skeleton_frame" is the
// time one such frame takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace engine::skeleton;

namespace {

constexpr int kBones = 30;
constexpr int kSlots = 20;
constexpr int kSkeletons = 20;
constexpr int kFrames = 600;

std::string atlasText() {
    std::string text = "\npage.png\nsize: 1024,1024\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int i = 0; i < kSlots; ++i)
        text += "r" + std::to_string(i) + "\n  rotate: false\n  xy: " + std::to_string(i * 40) +
                ", 0\n  size: 40, 40\n  orig: 40, 40\n  offset: 0, 0\n  index: -1\n";
    return text;
}

std::string skeletonJson() {
    std::string j = "{ \"skeleton\": { \"spine\": \"3.4.02\" }, \"bones\": [ { \"name\": \"root\" }";
    for (int i = 1; i < kBones; ++i)  // a tree of short chains
        j += ", { \"name\": \"b" + std::to_string(i) + "\", \"parent\": \"" +
             (i % 5 == 1 ? std::string("root") : "b" + std::to_string(i - 1)) +
             "\", \"length\": 20, \"x\": 20, \"rotation\": " + std::to_string(i * 7 % 60) + " }";
    j += " ], \"slots\": [ ";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "{ \"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
             std::to_string(i + 1) + "\", \"attachment\": \"r" + std::to_string(i) + "\" }";
    j += " ], \"skins\": { \"default\": { ";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "\"s" + std::to_string(i) + "\": { \"r" + std::to_string(i) +
             "\": { \"x\": 10, \"width\": 40, \"height\": 40 } }";
    j += " } }, \"animations\": { \"idle\": { \"bones\": { ";
    for (int i = 1; i < kBones; ++i)
        j += std::string(i > 1 ? ", " : "") + "\"b" + std::to_string(i) +
             "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0, \"curve\": [0.25, 0, 0.75, 1] }, "
             "{ \"time\": 0.5, \"angle\": 15 }, { \"time\": 1, \"angle\": 0 } ], "
             "\"translate\": [ { \"time\": 0, \"x\": 0, \"y\": 0 }, { \"time\": 0.5, \"x\": 3, \"y\": -2 }, "
             "{ \"time\": 1, \"x\": 0, \"y\": 0 } ], "
             "\"scale\": [ { \"time\": 0, \"x\": 1, \"y\": 1 }, { \"time\": 1, \"x\": 1.1, \"y\": 0.9 } ] }";
    j += " }, \"slots\": { ";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "\"s" + std::to_string(i) +
             "\": { \"color\": [ { \"time\": 0, \"color\": \"ffffffff\" }, { \"time\": 1, \"color\": \"ff8080c0\" } ] }";
    j += " } }, \"wave\": { \"bones\": { ";
    for (int i = 1; i <= 10; ++i)
        j += std::string(i > 1 ? ", " : "") + "\"b" + std::to_string(i) +
             "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0 }, { \"time\": 0.75, \"angle\": -40, \"curve\": \"stepped\" }, "
             "{ \"time\": 1.5, \"angle\": 10 } ] }";
    j += " } } } }";
    return j;
}

struct Instance {
    explicit Instance(const SkeletonData& data) : skeleton(data), state(data) {}
    Skeleton skeleton;
    AnimationState state;
};

void BM_AnimateSkeletons(benchmark::State& bench) {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(atlasText(), "", nullptr);
    SkeletonJson reader(*atlas);
    std::unique_ptr<SkeletonData> data = reader.readSkeletonData(skeletonJson());
    if (!data) {
        bench.SkipWithError("skeleton did not read");
        return;
    }
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kSkeletons; ++i) instances.push_back(std::make_unique<Instance>(*data));
    for (auto _ : bench) {
        for (int i = 0; i < kSkeletons; ++i) {
            AnimationState& state = instances[static_cast<size_t>(i)]->state;
            state.setAnimation(0, "idle", true)->setTime(i * 0.05f);
            state.setAnimation(1, "wave", false);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            for (auto& instance : instances) {
                instance->state.update(1 / 60.0f);
                instance->state.apply(instance->skeleton);
                instance->skeleton.updateWorldTransform();
            }
        }
        benchmark::DoNotOptimize(instances.front()->skeleton.getBone(kBones - 1).getWorldX());
    }
    bench.counters["per_skeleton_frame"] = benchmark::Counter(
        kSkeletons * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::setLogSink({});
}
BENCHMARK(BM_AnimateSkeletons)->Unit(benchmark::kMillisecond);

}  // namespace
