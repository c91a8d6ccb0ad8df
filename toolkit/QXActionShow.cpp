/*
 * Makes the held node visible in one step and does nothing when that node is null. Reversing it
 * builds the matching hide action on the same node.
 */
#include "toolkit/QXActionShow.h"

#include "toolkit/QXActionHide.h"

QXActionShow* QXActionShow::create(engine::Node* node) { return engine::createObject<QXActionShow>(node); }

bool QXActionShow::init(engine::Node* node) {
    _node.reset(node);
    return true;
}

QXActionShow* QXActionShow::clone() const { return create(_node.get()); }
engine::ActionInstant* QXActionShow::reverse() const { return QXActionHide::create(_node.get()); }

void QXActionShow::update(float) {
    if (_node) _node->setVisible(true);
}
