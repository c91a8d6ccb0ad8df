/*
 * Makes the held node invisible in one step and does nothing when that node is null. Reversing it
 * builds the matching show action on the same node.
 */
#include "toolkit/QXActionHide.h"

#include "toolkit/QXActionShow.h"

QXActionHide* QXActionHide::create(engine::Node* node) { return engine::createObject<QXActionHide>(node); }

bool QXActionHide::init(engine::Node* node) {
    _node.reset(node);
    return true;
}

QXActionHide* QXActionHide::clone() const { return create(_node.get()); }
engine::ActionInstant* QXActionHide::reverse() const { return QXActionShow::create(_node.get()); }

void QXActionHide::update(float) {
    if (_node) _node->setVisible(false);
}
