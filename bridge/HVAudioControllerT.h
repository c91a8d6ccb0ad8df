#pragma once
// The keyed sound player. Every sound of the game is played by a key of the sound table, a
// group, a colon and a name ("Common:button", "BGM:001", "P00101:002"). The key's row gives its
// files and how to pick among them, its volume, an optional start delay, an optional maximum
// duration, a loop flag and the keys that must be silent before it may start.
//
// The player keeps one play record per key on top of the effect registry of QXUtils, registers
// each file once however many keys share it, and runs a 0.1 s tick on the director's scheduler
// (from the first play on) that starts delayed sounds and cuts timed ones.
//
//   Common::sound.play("Common:button");        // -1 when the key is not a row
//   Common::sound.play("P00501:002", 0, 0, true, nullptr, 1.0f);   // loops until stopped
//   Common::sound.stop("P00501:002");
//
// Row is the table's row type (SoundTemplate in the game). It provides
//     static Row* Tem(const std::string& key);   // the row of that key, or null
// and the fields files (":"-separated paths), playMode, volume, duration, delay, loop and
// blockingKeys (","-separated keys). Main thread only.
#include <algorithm>
#include <cstdarg>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/QXAudioManager.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/scheduler/Scheduler.h"

template <class Row>
class HVAudioControllerT : public engine::Ref {
public:
    enum PlayState : int {
        STATE_NEW = 0,      // made by a preload, never started
        STATE_DELAYED = 1,  // waiting for its start delay
        STATE_TIMED = 2,    // playing until its duration has passed
        STATE_DONE = 3,     // started without a limit, or stopped
    };

    struct PlayRecord {
        int audioId = -1;          // the sound last started for the key
        float durationLeft = 0;    // seconds until a timed sound is cut
        float delayLeft = 0;       // seconds until a delayed sound starts
        std::string effectKey = "none";  // registry key of the file chosen last
        bool paused = false;       // the tick leaves the record alone while set
        bool loop = true;
        int state = STATE_NEW;
        float volume = 1.0f;
    };

    static constexpr float kTickInterval = 0.1f;
    static constexpr const char* kTickKey = "HVAudioControllerT.tick";

    // The game's player is Common::sound; create() is for any other owner.
    static HVAudioControllerT* create() { return engine::createObject<HVAudioControllerT>(); }

    HVAudioControllerT() = default;
    ~HVAudioControllerT() override {
        if (_tickStarted) engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
    }
    bool init() { return true; }

    // Plays the key with its row's duration, delay, loop flag and volume. The audio id, or -1
    // when the key is not a row, when a blocking key is sounding, when the row's file does not
    // play, or for a delayed start whose key never sounded before.
    int play(const std::string& key) {
        const Row* row = Row::Tem(key);
        if (!row) return -1;
        return play(key, row->duration, row->delay, row->loop, row, row->volume);
    }

    // The same with explicit values. With a null row the key is looked up in the table. A delay
    // above 0 starts the sound from the tick and returns the key's previous id (or -1); otherwise a
    // duration above 0 makes the sound timed: the tick cuts it when the duration has passed.
    int play(const std::string& key, float duration, float delay, bool loop, const Row* row, float volume) {
        startTick();
        if (!row) {
            row = Row::Tem(key);
            if (!row) return -1;
        }
        // A refused play leaves everything as it was, the key's own record included.
        if (isBlocked(*row)) return -1;
        if (_playObserver) _playObserver(key);
        preload(key, *row);
        const std::string file = getSoundFilePath(key, row);

        PlayRecord& record = _records[key];
        record.state = delay > 0 ? STATE_DELAYED : duration > 0 ? STATE_TIMED : STATE_NEW;
        record.effectKey = QXAudioManager::getEffectKey(file);
        record.durationLeft = duration;
        record.delayLeft = delay;
        record.paused = false;
        record.loop = loop;
        record.volume = volume;
        if (record.state == STATE_NEW) {
            record.audioId = start(record);
            record.state = STATE_DONE;
        } else if (record.state == STATE_TIMED) {
            record.audioId = start(record);
        }
        return record.audioId;
    }

    // Marks the key stopped and stops its sound; nothing for a key without a record.
    void stop(const std::string& key) {
        auto it = _records.find(key);
        if (it == _records.end()) return;
        it->second.paused = false;
        it->second.state = STATE_DONE;
        QXAudioManager::stopEffect(it->second.audioId);
    }

    // Marks every record stopped, then stops every sound but the music.
    void stopAll() {
        for (auto& [key, record] : _records) {
            record.paused = false;
            record.state = STATE_DONE;
        }
        QXAudioManager::stopAllEffect();
    }

    // A timed sound counts as playing until it is cut (unless paused), even when its file has
    // already ended; any other asks the audio engine.
    bool isPlaying(const std::string& key) const {
        auto it = _records.find(key);
        if (it == _records.end()) return false;
        const PlayRecord& record = it->second;
        if (record.state == STATE_TIMED) return !record.paused;
        return QXAudioManager::isEffectPlaying(record.audioId);
    }

    // Pauses the key's sound and holds its timers. There is no resume: the next play or stop of
    // the key clears the pause.
    void pause(const std::string& key) {
        auto it = _records.find(key);
        if (it == _records.end()) return;
        PlayRecord& record = it->second;
        record.paused = true;
        if (record.state == STATE_TIMED || record.state == STATE_DONE) QXAudioManager::pauseEffect(record.audioId);
    }

    // Makes the key's record and registers its row's files, once: a key that already has a record,
    // or that is not a row, is left alone.
    void preloadOne(const std::string& key) {
        if (_records.count(key)) return;
        const Row* row = Row::Tem(key);
        if (row) preload(key, *row);
    }

    // The file to play for the key: one of the row's files, by its play mode. "Order" walks the
    // files in turn; "NoRepetitionRandom" never picks the same file twice running when there are
    // two or more; any other mode picks at random. A null row is looked up ("" for no row).
    std::string getSoundFilePath(const std::string& key, const Row* row) {
        if (!row) {
            row = Row::Tem(key);
            if (!row) return {};
        }
        const std::vector<std::string> files = split(row->files, ':');
        const int count = static_cast<int>(files.size());
        int index = QXUtilsHelpers::randomInt(count);
        auto last = _orderIndex.find(key);
        if (row->playMode == "Order") {
            index = last == _orderIndex.end() || last->second + 1 >= count ? 0 : last->second + 1;
            _orderIndex[key] = index;
        } else if (row->playMode == "NoRepetitionRandom") {
            if (last == _orderIndex.end()) {
                _orderIndex[key] = index;
            } else if (count >= 2) {
                // Uniform over every file but the one played last.
                index = QXUtilsHelpers::randomInt(count - 1);
                if (index >= last->second) ++index;
                last->second = index;
            }
        }
        return files[static_cast<size_t>(index)];
    }

    // Plays one of the row's files as the music at the row's volume; the music's audio id, or -1
    // when the key is not a row.
    int playBackgroundMusic(const std::string& key) {
        const Row* row = Row::Tem(key);
        if (!row) return -1;
        if (_playObserver) _playObserver(key);
        const std::string file = getSoundFilePath(key, row);
        return QXAudioManager::playBackgroundMusic(file.c_str(), row->volume);
    }

    // Told the key of every play the player takes on (effects and music), for programs that check
    // what a session sounded; empty: no one is told.
    void setPlayObserver(std::function<void(const std::string& key)> observer) { _playObserver = std::move(observer); }

    // Drops the records of every key not listed and unregisters (and uncaches) every effect file
    // but the listed keys' files. The listed keys keep their records; their files are counted
    // again only when a new record is made for them.
    void clearAllExcept(const std::vector<std::string>& keys) {
        std::vector<std::string> keepFiles;
        for (const std::string& key : keys) {
            if (const Row* row = Row::Tem(key)) {
                for (std::string& file : split(row->files, ':')) keepFiles.push_back(std::move(file));
            }
        }
        for (auto it = _records.begin(); it != _records.end();) {
            if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
                it = _records.erase(it);
            } else {
                ++it;
            }
        }
        QXAudioManager::clearAllEffectExcept(keepFiles);
        _registeredFiles.clear();
        _orderIndex.clear();
    }

    // The same with a null-terminated list of keys; a null first argument keeps nothing.
    void clearAllExcept(const char* firstKey, ...) {
        std::vector<std::string> keys;
        va_list args;
        va_start(args, firstKey);
        for (const char* key = firstKey; key; key = va_arg(args, const char*)) keys.emplace_back(key);
        va_end(args);
        clearAllExcept(keys);
    }

    // Whether the key is a row of the table (brought up to date for the current language first).
    static bool isSoundKeyExist(const std::string& key) { return Row::Tem(key) != nullptr; }

    // The key's record, or null when it was never played or preloaded.
    const PlayRecord* getRecord(const std::string& key) const {
        auto it = _records.find(key);
        return it == _records.end() ? nullptr : &it->second;
    }
    // Files this player handed to the effect registry, with the number of keys using each.
    const std::map<std::string, int>& getRegisteredFiles() const { return _registeredFiles; }

private:
    // Splits at the separator keeping empty pieces: "" gives one empty piece, "a::b" three.
    static std::vector<std::string> split(const std::string& text, char separator) {
        std::vector<std::string> pieces;
        size_t begin = 0;
        for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, begin)) {
            pieces.push_back(text.substr(begin, at - begin));
            begin = at + 1;
        }
        pieces.push_back(text.substr(begin));
        return pieces;
    }

    void startTick() {
        if (!_tickStarted) {
            _tickStarted = true;
            QXUtilsHelpers::randomize();
        }
        // Checked on every play rather than once: clearing the whole scheduler (a director reset)
        // must not leave delayed and timed sounds without their tick.
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        if (!scheduler->isScheduled(kTickKey, this)) {
            scheduler->schedule([this](float dt) { tick(dt); }, this, kTickInterval, engine::kRepeatForever, 0.0f,
                                false, kTickKey);
        }
    }

    bool isBlocked(const Row& row) const {
        if (row.blockingKeys.empty()) return false;
        for (const std::string& key : split(row.blockingKeys, ',')) {
            auto it = _records.find(key);
            if (it == _records.end()) continue;
            if (it->second.state == STATE_TIMED || QXAudioManager::isEffectPlayingOrPaused(it->second.audioId)) return true;
        }
        return false;
    }

    void preload(const std::string& key, const Row& row) {
        if (!_records.try_emplace(key).second) return;
        for (const std::string& file : split(row.files, ':')) {
            auto [it, added] = _registeredFiles.try_emplace(file, 0);
            if (added) QXAudioManager::addEffect(file.c_str());
            ++it->second;
        }
    }

    static int start(const PlayRecord& record) {
        return QXAudioManager::playEffect(record.effectKey.c_str(), record.loop, record.volume);
    }

    // Tick time is a float sum of 0.1 s steps, a few ulps off the decimal times of the table;
    // the tolerance, far below one tick, keeps a 0.5 s delay starting on the fifth tick and a
    // 0.6 s duration running out on the seventh (the first past 0.6 s).
    static constexpr float kTimeTolerance = 1e-4f;

    void tick(float dt) {
        for (auto& [key, record] : _records) {
            if (record.paused) continue;
            if (record.state == STATE_DELAYED) {
                record.delayLeft -= dt;
                if (record.delayLeft <= kTimeTolerance) {
                    record.audioId = start(record);
                    record.state = record.durationLeft > 0 ? STATE_TIMED : STATE_DONE;
                }
            } else if (record.state == STATE_TIMED) {
                record.durationLeft -= dt;
                if (record.durationLeft < -kTimeTolerance) {
                    QXAudioManager::stopEffect(record.audioId);
                    record.state = STATE_DONE;
                }
            }
        }
    }

    bool _tickStarted = false;
    std::map<std::string, PlayRecord> _records;
    std::map<std::string, int> _registeredFiles;  // path -> number of keys using it
    std::map<std::string, int> _orderIndex;       // key -> file index chosen last
    std::function<void(const std::string&)> _playObserver;
};
