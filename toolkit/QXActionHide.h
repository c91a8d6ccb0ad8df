#pragma once
// Hides a given node when the action runs (the given node, not the action's target). The node is
// retained while the action holds it.
#include "engine/actions/ActionInstant.h"
#include "engine/scene/Node.h"

class QXActionHide : public engine::ActionInstant {
public:
    static QXActionHide* create(engine::Node* node);
    bool init(engine::Node* node);
    QXActionHide* clone() const override;
    // QXActionShow of the same node.
    engine::ActionInstant* reverse() const override;
    void update(float t) override;

private:
    engine::RefPtr<engine::Node> _node;
};
