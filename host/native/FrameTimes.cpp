#include "host/native/FrameTimes.h"

#include <time.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "foundation/Loading.h"
#include "foundation/Splash.h"
#include "games/care/TreatmentScene.h"
#include "host/native/HostInspect.h"

namespace host {
namespace {

struct Stats {
    uint64_t frames = 0;
    uint32_t median = 0;
    uint32_t worst = 0;
};

// The middle frame (of two, the lower) and the worst.
Stats statsOf(const std::map<uint32_t, uint32_t>& counts) {
    Stats s;
    for (const auto& [us, n] : counts) s.frames += n;
    if (s.frames == 0) return s;
    const uint64_t middle = (s.frames - 1) / 2;
    uint64_t seen = 0;
    for (const auto& [us, n] : counts) {
        if (seen <= middle && middle < seen + n) s.median = us;
        seen += n;
    }
    s.worst = counts.rbegin()->first;
    return s;
}

void merge(std::map<uint32_t, uint32_t>& into, const std::map<uint32_t, uint32_t>& counts) {
    for (const auto& [us, n] : counts) into[us] += n;
}

std::string sceneName(int scene) {
    switch (scene) {
        case FrameTimes::kSplash: return "splash";
        case FrameTimes::kLoading: return "loading";
        case FrameTimes::kFade: return "fade";
        case FrameTimes::kOther: return "other";
        case 16: return "16 home";
        case 17: return "17 map";
        default: break;
    }
    if (scene >= 1 && scene <= 12) {
        // Animal a owns the games 2a-1 and 2a.
        char name[16];
        std::snprintf(name, sizeof name, "%d P%03d_%d", scene, (scene + 1) / 2, 2 - scene % 2);
        return name;
    }
    return std::to_string(scene);
}

// Numbered scenes first, in order; then splash, loading, fade, other.
int sceneOrder(int scene) { return scene >= 0 ? scene : 1000 - scene; }

void row(std::string& out, const std::string& scene, const std::string& step, const Stats& s) {
    char line[128];
    std::snprintf(line, sizeof line, "%-12s %-6s %8llu %8u %8u\n", scene.c_str(), step.c_str(),
                  static_cast<unsigned long long>(s.frames), s.median, s.worst);
    out += line;
}

}  // namespace

int64_t FrameTimes::threadNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void FrameTimes::endFrame(Group group) {
    const int64_t nanos = _pending < 0 ? 0 : _pending;
    _pending = 0;
    ++_groups[group][static_cast<uint32_t>((nanos + 500) / 1000)];
    ++_frames;
}

void FrameTimes::clear() {
    _pending = 0;
    _frames = 0;
    _groups.clear();
}

FrameTimes& FrameTimes::instance() {
    static FrameTimes s_times;
    return s_times;
}

std::string FrameTimes::table() const {
    std::string out =
        "# Main-thread CPU time per frame, in microseconds: the game's and the engine's work (scheduler,\n"
        "# actions, touches, scene traversal, draw-call submission); the GL flush, screenshot read-backs\n"
        "# and the waits for the background loaders are not in it. Per scene all its frames, then per step.\n";
    char header[128];
    std::snprintf(header, sizeof header, "%-12s %-6s %8s %8s %8s\n", "scene", "step", "frames", "median", "worst");
    out += header;

    // Scenes in order, each with its steps.
    std::map<int, std::vector<std::pair<int, const Counts*>>> scenes;
    for (const auto& [group, counts] : _groups) scenes[sceneOrder(group.scene)].emplace_back(group.step, &counts);
    Counts everything;
    for (const auto& [order, steps] : scenes) {
        const int scene = order < 1000 ? order : 1000 - order;
        const std::string name = sceneName(scene);
        Counts all;
        for (const auto& [step, counts] : steps) merge(all, *counts);
        merge(everything, all);
        const bool stepped = steps.size() > 1 || steps.front().first != kNoStep;
        row(out, name, stepped ? "all" : "-", statsOf(all));
        if (!stepped) continue;
        for (const auto& [step, counts] : steps)
            row(out, name, step == kNoStep ? "-" : std::to_string(step), statsOf(*counts));
    }
    row(out, "run", "-", statsOf(everything));
    return out;
}

std::string FrameTimes::summary() const {
    Counts everything;
    Group worstGroup;
    uint32_t worst = 0;
    for (const auto& [group, counts] : _groups) {
        merge(everything, counts);
        if (!counts.empty() && counts.rbegin()->first >= worst) {
            worst = counts.rbegin()->first;
            worstGroup = group;
        }
    }
    const Stats s = statsOf(everything);
    std::string where = sceneName(worstGroup.scene);
    if (worstGroup.step != kNoStep) where += " step " + std::to_string(worstGroup.step);
    char line[160];
    std::snprintf(line, sizeof line, "%llu frames, median %u us, worst %u us (%s)",
                  static_cast<unsigned long long>(s.frames), s.median, s.worst, s.frames ? where.c_str() : "none");
    return line;
}

FrameTimes::Group frameGroupOfRunningScene() {
    FrameTimes::Group group;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return group;
    if (scene->isTransition()) {
        group.scene = FrameTimes::kFade;
        return group;
    }
    const int number = currentSceneNumber();
    for (engine::Node* child : scene->getChildren()) {
        if (auto* treatment = dynamic_cast<TreatmentScene*>(child)) {
            group.scene = number;
            group.step = treatment->getStep();
            return group;
        }
        if (dynamic_cast<Loading*>(child)) group.scene = FrameTimes::kLoading;
        if (dynamic_cast<Splash*>(child)) group.scene = FrameTimes::kSplash;
    }
    if (number >= 0) group.scene = number;
    return group;
}

std::string writeFrameTimes(const std::string& path) {
    const FrameTimes& times = FrameTimes::instance();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << times.table();
    file.close();
    if (!file) return {};
    return times.summary();
}

}  // namespace host
