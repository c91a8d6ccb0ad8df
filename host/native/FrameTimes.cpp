/*
 * Keeps a histogram of CPU time per frame for each scene and step, and turns the histograms into a
 * table or a one-line summary. Work scopes add thread CPU nanoseconds to a pending total; endFrame
 * rounds that total to microseconds, files it under the group it is given and starts the next
 * frame from zero. Both reports merge groups by adding their histograms, carry the refresh of the
 * worst frame along, and read frames, median and worst from the merged result. The shared instance
 * has no lock, so measuring and reporting must stay on one thread.
 */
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
    int64_t worstAt = 0;
};

// The middle frame (of two, the lower) and the worst.
Stats statsOf(const std::map<uint32_t, uint32_t>& counts, int64_t worstAt) {
    Stats s;
    s.worstAt = worstAt;
    for (const auto& [us, n] : counts) s.frames += n;
    // An empty histogram yields zeros, and the early return also keeps rbegin() below from being
    // called on an empty map.
    if (s.frames == 0) return s;
    // Zero-based index of the lower middle frame. With one frame of 100 us and three of 200 us,
    // middle is (4 - 1) / 2 = 1; the 100 us entry covers only index 0, the 200 us entry covers 1
    // to 3, so the median is 200.
    const uint64_t middle = (s.frames - 1) / 2;
    uint64_t seen = 0;
    for (const auto& [us, n] : counts) {
        if (seen <= middle && middle < seen + n) s.median = us;
        seen += n;
    }
    // The map is sorted by time, so its last key is the slowest frame.
    s.worst = counts.rbegin()->first;
    return s;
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
        // Scene 5 gives "5 P003_1" and scene 6 gives "6 P003_2": the animal is (scene + 1) / 2,
        // and odd scenes are its first game.
        std::snprintf(name, sizeof name, "%d P%03d_%d", scene, (scene + 1) / 2, 2 - scene % 2);
        return name;
    }
    return std::to_string(scene);
}

// Numbered scenes first, in order; then splash, loading, fade, other.
int sceneOrder(int scene) { return scene >= 0 ? scene : 1000 - scene; }

// The column widths must match those of the header line in table(), or the columns drift apart.
void row(std::string& out, const std::string& scene, const std::string& step, const Stats& s) {
    char line[128];
    std::snprintf(line, sizeof line, "%-12s %-6s %8llu %8u %8u %8lld\n", scene.c_str(), step.c_str(),
                  static_cast<unsigned long long>(s.frames), s.median, s.worst, static_cast<long long>(s.worstAt));
    out += line;
}

}  // namespace

namespace {

// Adds the frames of one group to another, the worst frame's refresh with them.
template <class Times>
void merge(Times& into, const Times& times) {
    if (times.counts.empty()) return;
    // This has to run before the counts are added: afterwards the last key of into would already
    // include the new times. On a tie the refresh already in into stays.
    if (into.counts.empty() || times.counts.rbegin()->first > into.counts.rbegin()->first) into.worstAt = times.worstAt;
    for (const auto& [us, n] : times.counts) into.counts[us] += n;
}

}  // namespace

int64_t FrameTimes::threadNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void FrameTimes::endFrame(Group group, int64_t refresh) {
    // A negative total is counted as zero, because the unsigned cast below would turn it into a
    // huge time.
    const int64_t nanos = _pending < 0 ? 0 : _pending;
    _pending = 0;
    // Rounds to the nearest microsecond: 1499 ns becomes 1, 1500 ns becomes 2.
    const auto us = static_cast<uint32_t>((nanos + 500) / 1000);
    Times& times = _groups[group];
    // Compared before the new count goes in, while the last key is still the old worst. An equal
    // time keeps the earlier refresh.
    if (times.counts.empty() || us > times.counts.rbegin()->first) times.worstAt = refresh;
    ++times.counts[us];
    ++_frames;
}

// A Work scope still open during the call adds its whole time afterwards, to the first frame of
// the new record.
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
    std::snprintf(header, sizeof header, "%-12s %-6s %8s %8s %8s %8s\n", "scene", "step", "frames", "median", "worst",
                  "worst at");
    out += header;

    // Scenes in order, each with its steps; "worst at" is the refresh of the worst frame.
    std::map<int, std::vector<std::pair<int, const Times*>>> scenes;
    // The pointers refer into _groups, which must not change while the table is built. Its order,
    // scene then step, leaves the steps of each scene ascending, with kNoStep first.
    for (const auto& [group, times] : _groups) scenes[sceneOrder(group.scene)].emplace_back(group.step, &times);
    Times everything;
    for (const auto& [order, steps] : scenes) {
        // Undoes sceneOrder: 1002 turns back into -2, the splash. Scene numbers must therefore
        // stay below 1000.
        const int scene = order < 1000 ? order : 1000 - order;
        const std::string name = sceneName(scene);
        Times all;
        for (const auto& [step, times] : steps) merge(all, *times);
        merge(everything, all);
        // A scene whose only group is kNoStep gets a single row marked "-"; any other gets an
        // "all" row followed by one row per step.
        const bool stepped = steps.size() > 1 || steps.front().first != kNoStep;
        row(out, name, stepped ? "all" : "-", statsOf(all.counts, all.worstAt));
        if (!stepped) continue;
        for (const auto& [step, times] : steps)
            row(out, name, step == kNoStep ? "-" : std::to_string(step), statsOf(times->counts, times->worstAt));
    }
    row(out, "run", "-", statsOf(everything.counts, everything.worstAt));
    return out;
}

// Adds up the histograms of all groups first, since the run's median cannot be worked out from the
// medians of the groups.
std::string FrameTimes::summary() const {
    Times everything;
    Group worstGroup;
    for (const auto& [group, times] : _groups) {
        if (!times.counts.empty() &&
            (everything.counts.empty() || times.counts.rbegin()->first >= everything.counts.rbegin()->first))
            worstGroup = group;
        merge(everything, times);
    }
    const Stats s = statsOf(everything.counts, everything.worstAt);
    std::string where = sceneName(worstGroup.scene);
    if (worstGroup.step != kNoStep) where += " step " + std::to_string(worstGroup.step);
    char line[192];
    std::snprintf(line, sizeof line, "%llu frames, median %u us, worst %u us (%s, refresh %lld)",
                  static_cast<unsigned long long>(s.frames), s.median, s.worst, s.frames ? where.c_str() : "none",
                  static_cast<long long>(s.worstAt));
    return line;
}

FrameTimes::Group frameGroupOfRunningScene() {
    FrameTimes::Group group;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return group;
    // Tested before the children are looked at, so a frame drawn during a transition counts as a
    // fade whatever scenes take part in it.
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
        // Only noted, without returning: a treatment found among the later children still wins,
        // and so does a screen number after the loop.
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
    // Closing flushes the buffer, so a write that fails only then is still seen by the check
    // below. A failed open ends there too, as the stream stays in its failed state.
    file.close();
    if (!file) return {};
    return times.summary();
}

}  // namespace host
