#pragma once
// A named set of timelines with a duration. Immutable once read; shared by every instance.
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Timeline.h"

namespace engine::skeleton {

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return _timelines; }

    // Poses the skeleton at `time` seconds; lastTime is the time of the previous application
    // (-1 for none), so that events and attachment keys between the two are seen once. With
    // loop, both times wrap around the duration. alpha as in Timeline::apply.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
               float alpha = 1) const;

private:
    std::string _name;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    float _duration;
};

}  // namespace engine::skeleton
