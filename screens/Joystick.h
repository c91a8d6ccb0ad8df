#pragma once
// An on-screen joystick: a background and a thumb sprite around a centre, the thumb held within
// the radius. With follow on, a touch anywhere moves the joystick under the finger first. The
// direction is a unit vector from the centre towards the thumb's target; the velocity is the
// target's distance over the radius (0..1). The thumb eases to its target every frame.
//
// Main thread only.
#include <string>

#include "toolkit/QXLayer.h"

class QXSprite;

class Joystick : public QXLayer {
public:
    // Null when either picture does not load.
    static Joystick* create(const engine::Vec2& centre, float radius, const std::string& backgroundFile,
                            const std::string& thumbFile, bool followFinger);

    bool init(const engine::Vec2& centre, float radius, const std::string& backgroundFile,
              const std::string& thumbFile, bool followFinger);
    using QXLayer::init;

    const engine::Vec2& getDirection() const { return _direction; }
    float getVelocity() const { return _velocity; }
    const engine::Vec2& getCentre() const { return _centre; }
    bool isFollowFinger() const { return _follow; }
    void setFollowFinger(bool on);

    // Eases the thumb towards its target.
    void update(float dt) override;
    void onEnter() override;

private:
    void aimAt(const engine::Vec2& point);  // a point in the layer's space
    void release();

    engine::Vec2 _centre;
    float _radius = 0;
    bool _follow = false;
    QXSprite* _background = nullptr;
    QXSprite* _thumb = nullptr;
    engine::Vec2 _target;  // the thumb's target, relative to the centre
    engine::Vec2 _direction;
    float _velocity = 0;
};
