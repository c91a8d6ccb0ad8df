#include "engine/skeleton/Animation.h"

#include <cmath>

namespace engine::skeleton {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(std::move(name)), _timelines(std::move(timelines)), _duration(duration) {}

Animation::~Animation() = default;

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
                      float alpha) const {
    if (lastTime > time) {
        // Moved backwards (seek, reverse play): no key is crossed; timelines show the pose at
        // `time` as if starting there.
        events = nullptr;
        lastTime = -1;
        if (loop && _duration > 0) time = std::fmod(time, _duration);
    } else if (loop && _duration > 0) {
        bool wrapped = lastTime >= 0 && std::floor(time / _duration) > std::floor(lastTime / _duration);
        time = std::fmod(time, _duration);
        if (lastTime > 0) lastTime = std::fmod(lastTime, _duration);
        // A step longer than a whole pass: take it as starting this pass afresh.
        if (wrapped && lastTime <= time) lastTime = -1;
    }
    for (const auto& timeline : _timelines) timeline->apply(skeleton, lastTime, time, events, alpha);
}

}  // namespace engine::skeleton
