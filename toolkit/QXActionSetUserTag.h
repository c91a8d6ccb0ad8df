#pragma once
// Calls setUserTag (tag) on the target's mix-in when the action runs; nothing for a target that
// carries no mix-in.
#include "engine/actions/ActionInstant.h"

class QXActionSetUserTag : public engine::ActionInstant {
public:
    static QXActionSetUserTag* create(float tag);
    bool init(float tag);
    QXActionSetUserTag* clone() const override;
    QXActionSetUserTag* reverse() const override;  // the same
    void update(float t) override;

private:
    float _tag = -1;
};
