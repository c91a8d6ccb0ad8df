#pragma once
// The frame-time report: the main thread's CPU time in the game's and the engine's work for every
// frame of a run (the scheduler, actions, touch and key handling, scene traversal and draw-call
// submission), grouped by the scene on show and, in a treatment game, by its current step. The
// host leaves out what is not the game's: the GL driver's flush (where the software rasterizer
// draws), screenshot read-backs, and its own waits for the background loaders.
//
// The clock is the thread's CPU time (CLOCK_THREAD_CPUTIME_ID), not the wall clock: on a loaded
// machine the frame thread is preempted and the rasterizer's threads compete for the cores, and
// wall time would charge the game for both; the thread's CPU time counts only what this thread
// ran. Reading it is one system call, a few hundred nanoseconds against frames of hundreds of
// microseconds; the record of a frame is one lookup in a small map.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace host {

class FrameTimes {
public:
    // Scenes without a game number.
    static constexpr int kOther = -1;
    static constexpr int kSplash = -2;
    static constexpr int kLoading = -3;
    static constexpr int kFade = -4;
    // The step of a scene that has none.
    static constexpr int kNoStep = -1;

    struct Group {
        int scene = kOther;  // 1-12 the treatments, 16 the home page, 17 the clinic map, or one of the above
        int step = kNoStep;
        auto operator<=>(const Group&) const = default;
    };

    // The thread's CPU time so far, in nanoseconds.
    static int64_t threadNanos();

    // Adds CPU time to the frame being measured (touches before it, the frame itself).
    void add(int64_t nanos) { _pending += nanos; }
    // Closes the frame drawn at the refresh (the host's count, as its screenshots show it): its
    // time so far goes to the group.
    void endFrame(Group group, int64_t refresh);

    int64_t frames() const { return _frames; }
    // The table: per scene its frames, median and worst in microseconds and the refresh of the
    // worst, then per step of a treatment. One row a group, scenes in game-number order, the
    // unnumbered ones after them.
    std::string table() const;
    // One line: frames, the median and the worst frame of the run and where it was.
    std::string summary() const;

    void clear();

    // Everything the host measures goes here.
    static FrameTimes& instance();

    // Adds the CPU time of its scope to the frame being measured.
    class Work {
    public:
        explicit Work(FrameTimes& times = instance()) : _times(times), _start(threadNanos()) {}
        ~Work() { _times.add(threadNanos() - _start); }
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        FrameTimes& _times;
        int64_t _start;
    };

private:
    // Microseconds -> frames with that time: exact medians in memory bounded by the range of
    // times, however long the run.
    using Counts = std::map<uint32_t, uint32_t>;
    struct Times {
        Counts counts;
        int64_t worstAt = 0;  // the refresh of the worst frame
    };

    int64_t _pending = 0;
    int64_t _frames = 0;
    std::map<Group, Times> _groups;
};

// The group of the frame just drawn: the running scene's game number (or splash, loading screen,
// fade) and, for a treatment game, its step.
FrameTimes::Group frameGroupOfRunningScene();

// Writes the table to the file; the summary line, or "" when the file could not be written.
std::string writeFrameTimes(const std::string& path);

}  // namespace host
