#pragma once
// One row of the sound table: every sound of the game is played by a key, a group, a colon and a
// name ("Common:button", "BGM:001", "P00401:011_1"). The 167 rows are compiled in and the same for
// every language; a key that is not a row plays nothing.
#include <string>

#include "foundation/ConfigDataTemplate.h"

class SoundTemplate : public ConfigDataTemplate<SoundTemplate> {
public:
    std::string key;
    std::string kind;          // "bgm" music, "sfx" effect, "vo" voice
    std::string files;         // sound file paths joined by ":"; the player picks one per play
    std::string playMode;      // how the player picks among the paths
    float volume = 1.0f;
    float duration = 0.0f;     // seconds; the sound is stopped after this time, 0 plays it to its end
    float delay = 0.0f;        // seconds before the sound starts
    bool loop = false;
    std::string blockingKeys;  // keys joined by ","; while one of them plays this sound does not start

    const std::string& rowKey() const { return key; }

    static void InitData();
    // Whether the key is a row (the table is brought up to date first).
    static bool isSoundKeyExist(const std::string& key);
};
