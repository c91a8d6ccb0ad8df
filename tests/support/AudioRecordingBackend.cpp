/*
 * Stands in for a real sound backend: it plays nothing, but logs the calls it accepts and keeps a
 * voice for each audio id, so tests can ask what was played and in what state it is. Calls from
 * the audio engine append to the event log and change the voices, and the query methods read one
 * or the other. The scope class installs the backend, switches to virtual time and adds the sound
 * fixtures to the search paths. Its step functions then move clock and engine together.
 */
#include "support/AudioRecordingBackend.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

namespace testing_support {

using Kind = RecordingAudioBackend::Kind;
using Event = RecordingAudioBackend::Event;

namespace {
// The defaults let a call fill in only what its kind carries; -1 marks an event that belongs to no
// audio id.
Event event(Kind kind, int audioId = -1, std::string file = {}, float gain = 0.0f, bool loop = false) {
    return Event{kind, audioId, std::move(file), gain, loop};
}
}  // namespace

const char* toString(Kind kind) {
    switch (kind) {
        case Kind::Preload: return "Preload";
        case Kind::Uncache: return "Uncache";
        case Kind::UncacheAll: return "UncacheAll";
        case Kind::Play: return "Play";
        case Kind::Pause: return "Pause";
        case Kind::Resume: return "Resume";
        case Kind::Stop: return "Stop";
        case Kind::Gain: return "Gain";
        case Kind::Loop: return "Loop";
    }
    // Reached only by a value outside the enumerators, as the switch has no default case.
    return "?";
}

bool RecordingAudioBackend::preload(const std::string& file, const std::string&) {
    _events.push_back(event(Kind::Preload, -1, file));
    return true;
}

void RecordingAudioBackend::uncache(const std::string& fullPath) { _events.push_back(event(Kind::Uncache, -1, fullPath)); }

void RecordingAudioBackend::uncacheAll() { _events.push_back(event(Kind::UncacheAll)); }

bool RecordingAudioBackend::play(int audioId, const std::string& file, const std::string&, bool loop, float gain) {
    // A refused play leaves neither an event nor a voice, so playCount() does not count it.
    if (_failPlays) return false;
    _events.push_back(event(Kind::Play, audioId, file, gain, loop));
    Voice v;
    v.file = file;
    v.loop = loop;
    v.gain = gain;
    // Playing an id again replaces its voice, with the stopped and paused flags and the played
    // time starting afresh.
    _voices[audioId] = v;
    return true;
}

// Gives null for an unknown or stopped id, so the setters below cannot change a voice after its
// stop. The call is logged all the same.
RecordingAudioBackend::Voice* RecordingAudioBackend::live(int audioId) {
    auto it = _voices.find(audioId);
    return it == _voices.end() || it->second.stopped ? nullptr : &it->second;
}

void RecordingAudioBackend::pause(int audioId) {
    _events.push_back(event(Kind::Pause, audioId));
    if (Voice* v = live(audioId)) v->paused = true;
}

void RecordingAudioBackend::resume(int audioId) {
    _events.push_back(event(Kind::Resume, audioId));
    if (Voice* v = live(audioId)) v->paused = false;
}

void RecordingAudioBackend::stop(int audioId) {
    _events.push_back(event(Kind::Stop, audioId));
    // The voice is only marked, not removed, so voice() and gainOf() can still report its last
    // state.
    if (Voice* v = live(audioId)) v->stopped = true;
}

void RecordingAudioBackend::setGain(int audioId, float gain) {
    _events.push_back(event(Kind::Gain, audioId, {}, gain));
    if (Voice* v = live(audioId)) v->gain = gain;
}

void RecordingAudioBackend::setLoop(int audioId, bool loop) {
    _events.push_back(event(Kind::Loop, audioId, {}, 0.0f, loop));
    if (Voice* v = live(audioId)) v->loop = loop;
}

// Adds time to voices that are neither stopped nor paused. The length of the file plays no part,
// so a voice does not end here by itself.
void RecordingAudioBackend::update(float dt) {
    for (auto& entry : _voices)
        if (!entry.second.stopped && !entry.second.paused) entry.second.playedSeconds += dt;
}

std::vector<RecordingAudioBackend::Event> RecordingAudioBackend::eventsOf(Kind kind) const {
    std::vector<Event> out;
    for (const auto& e : _events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Counts starts from the log, so voices that have stopped since are included. The name must equal
// the one passed to play().
size_t RecordingAudioBackend::playCount(const std::string& file) const {
    return size_t(std::count_if(_events.begin(), _events.end(),
                                [&](const Event& e) { return e.kind == Kind::Play && e.file == file; }));
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::voice(int audioId) const {
    auto it = _voices.find(audioId);
    return it == _voices.end() ? nullptr : &it->second;
}

float RecordingAudioBackend::gainOf(int audioId) const {
    const Voice* v = voice(audioId);
    // -1 means the id was never played, which keeps it apart from a voice turned down to 0.
    return v ? v->gain : -1.0f;
}

bool RecordingAudioBackend::isAudible(int audioId) const {
    const Voice* v = voice(audioId);
    return v && !v->stopped && !v->paused && v->gain > 0.0f;
}

std::vector<int> RecordingAudioBackend::liveIds() const {
    std::vector<int> ids;
    for (const auto& entry : _voices)
        if (!entry.second.stopped) ids.push_back(entry.first);
    // Sorted so that a test can compare the ids with a fixed list, whatever order the map yields.
    // Paused voices are among them.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string audioFixtureFolder() {
#ifdef CLINIC_SOUND_FIXTURES_DIR
    return CLINIC_SOUND_FIXTURES_DIR;
#else
    return std::string(CLINIC_BINARY_DIR) + "/tests/data/audio";
#endif
}

AudioTestScope::AudioTestScope() {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The raw pointer is taken before the move, which empties the unique_ptr. The engine owns the
    // backend from then on, and _backend only observes it.
    _backend = backend.get();
    engine::AudioEngine::setBackend(std::move(backend));
    engine::Clock::useVirtualTime();
    auto* files = engine::FileUtils::getInstance();
    // Saved before the fixture folder is added, so the destructor can restore the list as it was.
    _searchPaths = files->getSearchPaths();
    files->addSearchPath(audioFixtureFolder(), true);
}

AudioTestScope::~AudioTestScope() {
    engine::AudioEngine::end();
    engine::FileUtils::getInstance()->setSearchPaths(_searchPaths);
}

void AudioTestScope::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so the engine's update already sees the time at the end of the
        // frame.
        engine::Clock::advance(dt);
        engine::AudioEngine::update(dt);
    }
}

void AudioTestScope::advance(double seconds, float dt) { step(int(std::ceil(seconds / dt - 1e-6)), dt); }

}  // namespace testing_support
