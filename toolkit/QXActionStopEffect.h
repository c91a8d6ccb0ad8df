#pragma once
// Stops a sound (QXUtils::stopEffect) when the action runs.
#include "engine/actions/ActionInstant.h"

class QXActionStopEffect : public engine::ActionInstant {
public:
    static QXActionStopEffect* create(unsigned int soundId);
    bool init(unsigned int soundId);
    QXActionStopEffect* clone() const override;
    QXActionStopEffect* reverse() const override;  // the same
    void update(float t) override;

private:
    unsigned int _soundId = 0;
};
