#pragma once
// Calls setEnabled (enabled, recursive) on the target's mix-in when the action runs; nothing for
// a target that carries no mix-in.
#include "engine/actions/ActionInstant.h"

class QXActionSetEnabled : public engine::ActionInstant {
public:
    static QXActionSetEnabled* create(bool enabled, bool recursive);
    bool init(bool enabled, bool recursive);
    QXActionSetEnabled* clone() const override;
    QXActionSetEnabled* reverse() const override;  // the same
    void update(float t) override;

private:
    bool _enabled = true;
    bool _recursive = false;
};
