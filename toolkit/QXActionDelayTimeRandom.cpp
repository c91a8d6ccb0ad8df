/*
 * Waits for a random time. The length is drawn in init so that the action has a valid duration
 * from creation, then drawn again on each start before the base class begins timing.
 */
#include "toolkit/QXActionDelayTimeRandom.h"

#include <algorithm>

#include "bridge/QXUtilsHelpers.h"

QXActionDelayTimeRandom* QXActionDelayTimeRandom::create(float minSeconds, float maxSeconds) {
    return engine::createObject<QXActionDelayTimeRandom>(minSeconds, maxSeconds);
}

bool QXActionDelayTimeRandom::init(float minSeconds, float maxSeconds) {
    _min = minSeconds;
    _max = maxSeconds;
    return initWithDuration(draw());
}

float QXActionDelayTimeRandom::draw() const {
    // The cast drops any fraction of a step: a range of 0.5 to 0.75 gives 2500 steps.
    int steps = static_cast<int>((_max - _min) * 10000);
    return std::max(_min + static_cast<float>(QXUtilsHelpers::randomInt(steps)) / 10000.0f, 0.0f);
}

QXActionDelayTimeRandom* QXActionDelayTimeRandom::clone() const { return create(_min, _max); }
QXActionDelayTimeRandom* QXActionDelayTimeRandom::reverse() const { return create(_min, _max); }

void QXActionDelayTimeRandom::startWithTarget(engine::Node* target) {
    setDuration(draw());
    engine::DelayTime::startWithTarget(target);
}
