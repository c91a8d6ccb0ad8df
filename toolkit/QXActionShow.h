#pragma once
// Makes a given node visible when the action runs (the given node, not the action's target).
// The node is retained while the action holds it.
#include "engine/actions/ActionInstant.h"
#include "engine/scene/Node.h"

class QXActionShow : public engine::ActionInstant {
public:
    static QXActionShow* create(engine::Node* node);
    bool init(engine::Node* node);
    QXActionShow* clone() const override;
    // QXActionHide of the same node.
    engine::ActionInstant* reverse() const override;
    void update(float t) override;

private:
    engine::RefPtr<engine::Node> _node;
};
