#pragma once
// The engine's quad particle system made from a particle file, which can play the sound that
// belongs to the effect: the key "Effect:" + the file's base name ("particles/correct.plist" plays
// "Effect:correct"), when the sound table has that row. Main thread only.
#include <string>

#include "engine/scene/ParticleSystemQuad.h"

class ParticleSystemQuadEx : public engine::ParticleSystemQuad {
public:
    // Null when the file does not load; with playSound set the effect's sound is played.
    static ParticleSystemQuadEx* create(const std::string& file, bool playSound);

    // The effect's sound key for a particle file path: "Effect:" + the part after the last "/" up
    // to its last "."; empty for a path without "/" or a name without ".".
    static std::string soundKeyFor(const std::string& file);
    // Plays the key with its row's own duration, delay, loop flag and volume; nothing when the path
    // gives no key or the sound table has no such row.
    static void playSoundEffect(const std::string& file);
};
