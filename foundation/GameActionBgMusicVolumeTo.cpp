/*
 * Fades the music through the global volume of QXAudioManager, so overlapping fades would
 * overwrite each other's value.
 */
#include "foundation/GameActionBgMusicVolumeTo.h"

#include "bridge/QXAudioManager.h"

GameActionBgMusicVolumeTo* GameActionBgMusicVolumeTo::create(float duration, float volume) {
    return engine::createObject<GameActionBgMusicVolumeTo>(duration, volume);
}

bool GameActionBgMusicVolumeTo::init(float duration, float volume) {
    if (!initWithDuration(duration)) return false;
    _to = volume;
    return true;
}

GameActionBgMusicVolumeTo* GameActionBgMusicVolumeTo::clone() const { return create(_duration, _to); }

void GameActionBgMusicVolumeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so a fade later in a sequence continues from the volume
    // then in force.
    _from = QXAudioManager::getBackgroundMusicVolume();
}

void GameActionBgMusicVolumeTo::update(float t) {
    // From 0.8 to 0.2, t = 0.25 gives 0.65.
    QXAudioManager::setBackgroundMusicVolume(_from + (_to - _from) * t);
}
