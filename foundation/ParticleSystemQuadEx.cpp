/*
 * Builds a particle system from a file and, once it has loaded, can play the sound whose key is
 * derived from that file's name.
 */
#include "foundation/ParticleSystemQuadEx.h"

#include "foundation/Common.h"

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const std::string& file, bool playSound) {
    auto* system = engine::createObjectWith<ParticleSystemQuadEx>(
        [&](ParticleSystemQuadEx* s) { return s->initWithFile(file); });
    if (system && playSound) playSoundEffect(file);
    return system;
}

std::string ParticleSystemQuadEx::soundKeyFor(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string name = file.substr(slash + 1);
    // The last dot counts: "fx/a.b.plist" gives "Effect:a.b", while "a.plist", having no slash,
    // has already given an empty key.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return "Effect:" + name.substr(0, dot);
}

void ParticleSystemQuadEx::playSoundEffect(const std::string& file) {
    const std::string key = soundKeyFor(file);
    if (key.empty() || !SoundTemplate::isSoundKeyExist(key)) return;
    Common::sound.play(key);
}
