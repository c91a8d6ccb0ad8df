#pragma once
// Plays animations on a skeleton: any number of tracks (higher tracks apply over lower ones),
// each with a current entry and a queue, crossfades between entries, and listeners.
//
// Per frame the owner calls update(dt), then apply(skeleton), then
// skeleton.updateWorldTransform(). Only what the playing timelines key is written, so bone
// values game code sets by hand stay unless an animation keys them. A finished entry that does
// not loop stays current and keeps applying its last pose until its track is cleared or given
// another animation.
//
// Listeners are told after the state has changed: notifications are queued while updating,
// applying or changing tracks and delivered at the end of that call, so a listener may set,
// queue or clear animations on any track (its own included). An entry pointer stays valid
// until its Dispose notification has been delivered. A listener must not destroy the state.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Animation;
class AnimationState;
class Skeleton;

// Start is 0, as the listener's callers compare against it.
enum class EventType { Start = 0, End = 1, Complete = 2, Event = 3, Interrupt = 4, Dispose = 5 };

// (track index, event type, the keyed event for EventType::Event or null, loop count for
// EventType::Complete: the number of passes completed, from 1; 0 otherwise).
using AnimationStateListener = std::function<void(int trackIndex, EventType type, const Event* event, int loopCount)>;

// Mix (crossfade) durations by pair of animations, with a default for the other pairs.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : _skeletonData(&data) {}
    const SkeletonData& getSkeletonData() const { return *_skeletonData; }

    float getDefaultMix() const { return _defaultMix; }
    void setDefaultMix(float seconds) { _defaultMix = seconds; }
    // False, nothing set, when either animation does not exist.
    bool setMix(std::string_view fromName, std::string_view toName, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    float getMix(const Animation* from, const Animation* to) const;

private:
    const SkeletonData* _skeletonData;
    float _defaultMix = 0;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
};

class TrackEntry {
public:
    const Animation* getAnimation() const { return _animation; }
    int getTrackIndex() const { return _trackIndex; }
    bool getLoop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }
    // Seconds after the previous entry's start at which this queued entry starts.
    float getDelay() const { return _delay; }

    // Seconds played, counting every loop pass (negative while a delayed start is pending).
    float getTime() const { return _time; }
    // Moves the playhead; passes before the new time count as completed.
    void setTime(float time);
    float getTrackTime() const { return _time; }
    void setTrackTime(float time) { setTime(time); }
    float getLastTime() const { return _lastTime; }
    // The animation's duration: a pass ends here.
    float getEndTime() const { return _endTime; }
    // True once the first pass has been played through.
    bool isComplete() const { return _time >= _endTime; }

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    // Crossfade from the entry this one replaced.
    float getMixDuration() const { return _mixDuration; }
    void setMixDuration(float seconds) { _mixDuration = seconds; }
    float getMixTime() const { return _mixTime; }
    // The entry being faded out, null when none.
    TrackEntry* getPrevious() const { return _previous; }
    // The entry queued after this one, null when none.
    TrackEntry* getNext() const { return _next; }

    // Told of this entry's own notifications, before the state-wide listener.
    void setListener(AnimationStateListener listener) { _listener = std::move(listener); }

private:
    friend class AnimationState;

    const Animation* _animation = nullptr;
    int _trackIndex = 0;
    bool _loop = false;
    float _delay = 0;
    float _time = 0;
    float _lastTime = -1;
    float _endTime = 0;
    float _timeScale = 1;
    float _mixTime = 0;
    float _mixDuration = 0;
    int _completed = 0;  // passes already reported
    bool _disposed = false;
    TrackEntry* _previous = nullptr;
    TrackEntry* _next = nullptr;
    AnimationStateListener _listener;
};

class AnimationState {
public:
    // Tracks beyond this index are refused (the game uses fewer than a hundred).
    static constexpr int kMaxTracks = 1024;

    explicit AnimationState(const SkeletonData& data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& getData() { return _data; }
    const AnimationStateData& getData() const { return _data; }

    // Advances every track by delta seconds (times the state's and each entry's time scale),
    // starts queued entries whose time has come and ends finished crossfades.
    void update(float delta);
    // Poses the skeleton from every track, lowest first; fires keyed events and completions.
    void apply(Skeleton& skeleton);

    // Replaces what plays on the track (its queue is dropped), crossfading when a mix is set.
    // Null, track unchanged, when the animation does not exist or the track is out of range.
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queues after the last entry of the track. delay > 0: seconds after that entry's start;
    // delay <= 0: when it ends (its first pass), less the mix, plus delay. On an empty track the
    // entry becomes current at once and starts after a positive delay.
    TrackEntry* addAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);

    // The pose stays where the track left it.
    void clearTrack(int track);
    void clearTracks();

    TrackEntry* getCurrent(int track) const;
    // One past the highest track used so far.
    int getTrackCount() const { return static_cast<int>(_tracks.size()); }

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    void setListener(AnimationStateListener listener) { _listener = std::move(listener); }

private:
    struct Notification {
        TrackEntry* entry;
        EventType type;
        const Event* event;
        int loopCount;
    };

    bool validTrack(int track) const;
    TrackEntry* newEntry(int track, const Animation* animation, bool loop);
    void setCurrent(int track, TrackEntry* entry);
    void clearTrackQueued(int track);
    void disposeQueue(TrackEntry* first);
    void disposeEntry(TrackEntry* entry);
    void notify(EventType type, TrackEntry* entry, const Event* event = nullptr, int loopCount = 0);
    void drain();

    AnimationStateData _data;
    std::vector<TrackEntry*> _tracks;
    std::vector<std::unique_ptr<TrackEntry>> _entries;  // live entries
    std::vector<std::unique_ptr<TrackEntry>> _disposed;  // freed once their notifications are out
    std::vector<Notification> _queue;
    std::vector<const Event*> _events;  // scratch for apply
    bool _draining = false;
    float _timeScale = 1;
    AnimationStateListener _listener;
};

}  // namespace engine::skeleton
