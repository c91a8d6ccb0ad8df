#pragma once
// The tutorial finger: a full-design-size toolkit layer (1363 x 768) holding the finger picture
// "game/Common/finger.png". The finger slides from one point to another at 500 points a second
// and fades out, a given number of times or forever, or blinks in place; every form runs under
// the action tag 9988 (its delayed start too), so stop() ends any of them.
#include "engine/base/Types.h"
#include "toolkit/QXLayer.h"

namespace engine {
class Sequence;
}

class QXSprite;

class NoviceFinger : public QXLayer {
public:
    static constexpr int kFingerTag = 9988;
    static constexpr float kSpeed = 500;  // points per second
    static constexpr const char* kImage = "game/Common/finger.png";

    // Null when the finger picture cannot be loaded.
    static NoviceFinger* create();
    bool init() override;

    // One slide: placed at from, shown, faded in, moved to `to` at kSpeed, faded out and hidden,
    // then a short rest. Also the finger hint of GameUtils::playFingerTip.
    static engine::Sequence* slideCycle(const engine::Vec2& from, const engine::Vec2& to);

    // times below 1: forever. Points in this layer's space.
    void slide(const engine::Vec2& from, const engine::Vec2& to, int times, float delay = 0);
    void blink(const engine::Vec2& at, int times, float delay = 0);
    // Ends any slide or blink (or its delay) and hides the finger.
    void stop();

    QXSprite* getFinger() const { return _finger; }

private:
    void runTimes(engine::Sequence* cycle, int times, float delay);

    QXSprite* _finger = nullptr;  // a child
};
