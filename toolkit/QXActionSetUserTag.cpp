/*
 * Writes a stored number to the target's toolkit mix-in in one step. The previous tag is not kept,
 * so reversing applies the same tag again.
 */
#include "toolkit/QXActionSetUserTag.h"

#include "toolkit/QXBase.h"

QXActionSetUserTag* QXActionSetUserTag::create(float tag) { return engine::createObject<QXActionSetUserTag>(tag); }

bool QXActionSetUserTag::init(float tag) {
    _tag = tag;
    return true;
}

QXActionSetUserTag* QXActionSetUserTag::clone() const { return create(_tag); }
QXActionSetUserTag* QXActionSetUserTag::reverse() const { return create(_tag); }

void QXActionSetUserTag::update(float) {
    if (QXBase* base = QXBase::convertToQXBase(_target)) base->setUserTag(_tag);
}
