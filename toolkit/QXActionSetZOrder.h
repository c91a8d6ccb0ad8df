#pragma once
// Sets the target's local z-order when the action runs.
#include "engine/actions/ActionInstant.h"

class QXActionSetZOrder : public engine::ActionInstant {
public:
    static QXActionSetZOrder* create(int zOrder);
    bool init(int zOrder);
    QXActionSetZOrder* clone() const override;
    QXActionSetZOrder* reverse() const override;  // the same
    void update(float t) override;

private:
    int _zOrder = 0;
};
