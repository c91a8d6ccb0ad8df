/*
 * Runs skeleton animations on numbered tracks, each with a current entry, a chain of entries
 * waiting behind it and at most one entry fading out. update moves the clocks, ends fades and
 * promotes waiting entries; apply then poses the skeleton track by track and records how far each
 * entry got, which the next update reads to decide on promotion. Neither calls listeners midway:
 * changes queue notifications, and drain delivers them once the tracks are settled. Disposed
 * entries are held until that delivery ends, so the raw pointers in the queue stay valid.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

// A step that crosses more passes than this reports only the last ones.
constexpr int kMaxCompletesPerApply = 64;

// Whole passes ended by `time`: at 2.5 s a looping 1 s animation gives 2, a non-looping one gives
// 1. A zero-length animation counts as done from time 0.
int passesCompleted(bool loop, float time, float end) {
    if (time < 0) return 0;
    if (end <= 0) return 1;
    if (!loop) return time >= end ? 1 : 0;
    double passes = std::floor(static_cast<double>(time) / end);
    // The cap keeps the cast within int range when the end time is tiny.
    return passes < 1e9 ? static_cast<int>(passes) : 1000000000;
}

// A finished entry that does not loop holds its last pose.
float heldTime(const TrackEntry& e, float t) { return !e.getLoop() && t > e.getEndTime() ? e.getEndTime() : t; }

}  // namespace

// ---- AnimationStateData

bool AnimationStateData::setMix(std::string_view fromName, std::string_view toName, float seconds) {
    const Animation* from = _skeletonData->findAnimation(fromName);
    const Animation* to = _skeletonData->findAnimation(toName);
    if (!from || !to) return false;
    setMix(from, to, seconds);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    _mixes[{from, to}] = seconds;
}

// The default applies only to pairs never set; a stored 0 is a real hard cut.
float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? _defaultMix : it->second;
}

// ---- TrackEntry

void TrackEntry::setTime(float time) {
    _time = time;
    // Passes before the new time count as already reported: after seeking a looping 1 s entry to
    // 2.5, the next Complete is for pass 3.
    _completed = passesCompleted(_loop, time, _endTime);
    if (_completed > 0 && _endTime <= 0) _completed = 0;  // a zero-length animation completes on its first apply
}

// ---- AnimationState

AnimationState::AnimationState(const SkeletonData& data) : _data(data) {}

// No notifications on destruction: the listeners' owners are usually being destroyed too.
AnimationState::~AnimationState() = default;

bool AnimationState::validTrack(int track) const {
    if (track >= 0 && track < kMaxTracks) return true;
    ENGINE_LOG("track index out of range: %d", track);
    return false;
}

// Also grows _tracks to cover the index, so callers may index it afterwards. The track must have
// passed validTrack; the entry is owned here but not yet linked to the track.
TrackEntry* AnimationState::newEntry(int track, const Animation* animation, bool loop) {
    auto entry = std::make_unique<TrackEntry>();
    entry->_animation = animation;
    entry->_trackIndex = track;
    entry->_loop = loop;
    entry->_endTime = animation->getDuration();
    TrackEntry* raw = entry.get();
    _entries.push_back(std::move(entry));
    if (static_cast<size_t>(track) >= _tracks.size()) _tracks.resize(static_cast<size_t>(track) + 1, nullptr);
    return raw;
}

void AnimationState::notify(EventType type, TrackEntry* entry, const Event* event, int loopCount) {
    _queue.push_back({entry, type, event, loopCount});
}

// Null and already disposed entries are ignored, so Dispose is sent once per entry.
void AnimationState::disposeEntry(TrackEntry* entry) {
    if (!entry || entry->_disposed) return;
    entry->_disposed = true;
    notify(EventType::Dispose, entry);
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (it != _entries.end()) {
        // Ownership moves rather than ends, because queued notifications still point at the entry;
        // drain frees it. The last element fills the gap, so _entries keeps no order.
        _disposed.push_back(std::move(*it));
        *it = std::move(_entries.back());
        _entries.pop_back();
    }
}

// Waiting entries never became current, so they get Dispose without Start or End.
void AnimationState::disposeQueue(TrackEntry* first) {
    while (first) {
        TrackEntry* next = first->_next;
        first->_next = nullptr;
        disposeEntry(first);
        first = next;
    }
}

// Queues Interrupt and End for the old entry, then Start for the new one, with a Dispose between
// them for whatever is dropped. If B is fading in over A when C arrives, A is disposed and B
// becomes the one fading out under C.
void AnimationState::setCurrent(int track, TrackEntry* entry) {
    TrackEntry* current = _tracks[static_cast<size_t>(track)];
    _tracks[static_cast<size_t>(track)] = entry;
    if (current) {
        current->_next = nullptr;  // the rest of the queue, if any, hangs on `entry` already
        notify(EventType::Interrupt, current);
        notify(EventType::End, current);
        // Only one entry fades out at a time: one still fading out is dropped now.
        if (current->_previous) {
            disposeEntry(current->_previous);
            current->_previous = nullptr;
        }
        // Looked up at the switch, so a mix changed after queueing affects the fade but not the
        // delay addAnimation already worked out.
        entry->_mixDuration = _data.getMix(current->_animation, entry->_animation);
        entry->_mixTime = 0;
        if (entry->_mixDuration > 0) entry->_previous = current;
        else disposeEntry(current);
    }
    notify(EventType::Start, entry);
}

TrackEntry* AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    const Animation* animation = _data.getSkeletonData().findAnimation(name);
    if (!animation) {
        reportMissingAsset("animation", name, _data.getSkeletonData().getFileName());
        return nullptr;
    }
    return setAnimation(track, animation, loop);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || !validTrack(track)) return nullptr;
    TrackEntry* entry = newEntry(track, animation, loop);
    if (TrackEntry* current = _tracks[static_cast<size_t>(track)]) {
        // Must precede setCurrent, which only cuts the link and would leave the waiting entries
        // undisposed.
        disposeQueue(current->_next);
        current->_next = nullptr;
    }
    setCurrent(track, entry);
    drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* animation = _data.getSkeletonData().findAnimation(name);
    if (!animation) {
        reportMissingAsset("animation", name, _data.getSkeletonData().getFileName());
        return nullptr;
    }
    return addAnimation(track, animation, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop, float delay) {
    if (!animation || !validTrack(track)) return nullptr;
    TrackEntry* entry = newEntry(track, animation, loop);
    TrackEntry* last = _tracks[static_cast<size_t>(track)];
    if (!last) {
        entry->_delay = std::max(delay, 0.0f);
        // The delay is a negative start time: with 0.5, apply skips the entry until updates bring
        // it to 0. Start is still sent right away.
        entry->_time = -entry->_delay;
        setCurrent(track, entry);
        drain();
        return entry;
    }
    while (last->_next) last = last->_next;
    // Zero or less counts back from the end of the last entry's first pass, less the mix: 2 s long
    // with a 0.2 s mix and delay 0 gives 1.8, so the fade begins 0.2 s before the end.
    if (delay <= 0) delay += last->_endTime - _data.getMix(last->_animation, animation);
    // Never before the previous entry has been shown once.
    entry->_delay = std::max(delay, 0.0f);
    last->_next = entry;
    return entry;
}

// Leaves the draining to the caller, so clearTracks empties every track before a listener runs.
void AnimationState::clearTrackQueued(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return;
    TrackEntry* current = _tracks[static_cast<size_t>(track)];
    if (!current) return;
    _tracks[static_cast<size_t>(track)] = nullptr;
    notify(EventType::End, current);
    disposeQueue(current->_next);
    current->_next = nullptr;
    disposeEntry(current->_previous);
    current->_previous = nullptr;
    disposeEntry(current);
}

void AnimationState::clearTrack(int track) {
    clearTrackQueued(track);
    drain();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrackQueued(static_cast<int>(i));
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return nullptr;
    return _tracks[static_cast<size_t>(track)];
}

void AnimationState::update(float delta) {
    delta *= _timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current) continue;
        current->_time += delta * current->_timeScale;
        if (TrackEntry* previous = current->_previous) {
            previous->_time += delta * previous->_timeScale;
            // The fade runs on the state's time scale alone, not on either entry's own.
            current->_mixTime += delta;
            if (current->_mixTime >= current->_mixDuration) {
                disposeEntry(previous);
                current->_previous = nullptr;
            }
        }
        // The queued entry starts once the current one has been applied at or past the
        // entry's delay, so the current one's last keys and completion are seen first.
        TrackEntry* next = current->_next;
        // _lastTime is written by apply, so updates without an apply between them do not advance
        // the queue.
        if (next && current->_lastTime >= next->_delay) {
            // With delay 1 and a last applied time of 1.05, the next entry starts at 0.05, which
            // keeps the timing even across frames.
            float overshoot = current->_lastTime - next->_delay;
            // Queued long after its moment (behind a finished entry): start from the beginning.
            next->_time = overshoot <= std::fabs(delta) ? overshoot : 0.0f;
            setCurrent(static_cast<int>(i), next);
        }
    }
    drain();
}

void AnimationState::apply(Skeleton& skeleton) {
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current || current->_time < 0) continue;
        float alpha = 1;
        if (TrackEntry* previous = current->_previous) {
            // The outgoing entry is posed first at full strength and reports no events; the
            // current one goes over it with a rising alpha, 0.25 at 0.05 s of a 0.2 s mix.
            previous->_animation->apply(skeleton, heldTime(*previous, previous->_lastTime),
                                        heldTime(*previous, previous->_time), previous->_loop, nullptr, 1);
            previous->_lastTime = previous->_time;
            alpha = current->_mixDuration > 0 ? std::min(1.0f, current->_mixTime / current->_mixDuration) : 1.0f;
        }
        _events.clear();
        current->_animation->apply(skeleton, heldTime(*current, current->_lastTime),
                                   heldTime(*current, current->_time), current->_loop, &_events, alpha);
        for (const Event* e : _events) notify(EventType::Event, current, e);
        int passes = passesCompleted(current->_loop, current->_time, current->_endTime);
        if (passes > current->_completed) {
            // Going from 0 to 100 passes in one step reports 37 to 100, the last 64.
            int from = std::max(current->_completed + 1, passes - kMaxCompletesPerApply + 1);
            for (int k = from; k <= passes; ++k) notify(EventType::Complete, current, nullptr, k);
            current->_completed = passes;
        }
        // Stored without holding it at the end, so a delay longer than a finished entry can still
        // be reached.
        current->_lastTime = current->_time;
    }
    drain();
}

void AnimationState::drain() {
    if (_draining) return;  // a listener changed tracks: the outer drain delivers the rest
    _draining = true;
    // Indexed, since listeners may grow the queue and reallocate it; what they add is delivered in
    // this same loop.
    for (size_t i = 0; i < _queue.size(); ++i) {
        Notification n = _queue[i];  // by value: listeners may queue more
        int track = n.entry->_trackIndex;
        if (n.entry->_listener) {
            AnimationStateListener listener = n.entry->_listener;  // it may replace itself
            listener(track, n.type, n.event, n.loopCount);
        }
        if (_listener) {
            AnimationStateListener listener = _listener;
            listener(track, n.type, n.event, n.loopCount);
        }
    }
    _queue.clear();
    // Only now does no queued notification refer to these entries, so they can be freed.
    _disposed.clear();
    _draining = false;
}

}  // namespace engine::skeleton
