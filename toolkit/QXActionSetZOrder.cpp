/*
 * Gives the target a stored local z-order in one step, if there is a target. The old order is not
 * kept, so reversing repeats the change.
 */
#include "toolkit/QXActionSetZOrder.h"

#include "engine/scene/Node.h"

QXActionSetZOrder* QXActionSetZOrder::create(int zOrder) { return engine::createObject<QXActionSetZOrder>(zOrder); }

bool QXActionSetZOrder::init(int zOrder) {
    _zOrder = zOrder;
    return true;
}

QXActionSetZOrder* QXActionSetZOrder::clone() const { return create(_zOrder); }
QXActionSetZOrder* QXActionSetZOrder::reverse() const { return create(_zOrder); }

void QXActionSetZOrder::update(float) {
    if (_target) _target->setLocalZOrder(_zOrder);
}
