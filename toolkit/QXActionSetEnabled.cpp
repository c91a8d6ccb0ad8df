/*
 * Switches the target's toolkit mix-in on or off in one step, optionally passing the recursive
 * flag along. The earlier state is not recorded, so the reverse repeats the same setting rather
 * than undoing it.
 */
#include "toolkit/QXActionSetEnabled.h"

#include "toolkit/QXBase.h"

QXActionSetEnabled* QXActionSetEnabled::create(bool enabled, bool recursive) {
    return engine::createObject<QXActionSetEnabled>(enabled, recursive);
}

bool QXActionSetEnabled::init(bool enabled, bool recursive) {
    _enabled = enabled;
    _recursive = recursive;
    return true;
}

QXActionSetEnabled* QXActionSetEnabled::clone() const { return create(_enabled, _recursive); }
QXActionSetEnabled* QXActionSetEnabled::reverse() const { return create(_enabled, _recursive); }

void QXActionSetEnabled::update(float) {
    if (QXBase* base = QXBase::convertToQXBase(_target)) base->setEnabled(_enabled, _recursive);
}
