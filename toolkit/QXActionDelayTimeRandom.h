#pragma once
// A delay of random length in [min, max): min + QXUtils::randomInt ((int)((max - min) x 10000)) /
// 10000 seconds, drawn when created and again every time the action starts. Inside a sequence
// the sequence's own timing keeps the length drawn when the sequence was built.
#include "engine/actions/ActionInterval.h"

class QXActionDelayTimeRandom : public engine::DelayTime {
public:
    static QXActionDelayTimeRandom* create(float minSeconds, float maxSeconds);
    bool init(float minSeconds, float maxSeconds);
    QXActionDelayTimeRandom* clone() const override;
    QXActionDelayTimeRandom* reverse() const override;  // another random delay of the same range
    void startWithTarget(engine::Node* target) override;

private:
    float draw() const;

    float _min = 0;
    float _max = 0;
};
