/*
 * Stops one sound by its stored id in a single step, without using the action's target. A stopped
 * sound cannot be resumed from here, so reversing just stops it again.
 */
#include "toolkit/QXActionStopEffect.h"

#include "bridge/QXAudioManager.h"

QXActionStopEffect* QXActionStopEffect::create(unsigned int soundId) {
    return engine::createObject<QXActionStopEffect>(soundId);
}

bool QXActionStopEffect::init(unsigned int soundId) {
    _soundId = soundId;
    return true;
}

QXActionStopEffect* QXActionStopEffect::clone() const { return create(_soundId); }
QXActionStopEffect* QXActionStopEffect::reverse() const { return create(_soundId); }

void QXActionStopEffect::update(float) { QXAudioManager::stopEffect(static_cast<int>(_soundId)); }
