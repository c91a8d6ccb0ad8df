#pragma once
// The pointing arrow of the treatment games: a toolkit sprite that rests hidden (opacity 0) and,
// on request, plays one of five short hints, once or again and again after a pause. Stopping it
// puts it back exactly where, how large and how turned it rests, hidden. The rest state is saved
// at creation, by the update* setters and whenever the arrow enters a running scene.
//
//   auto* arrow = TipArrowSprite::create("game/Common/arrowSmall.png", at, 0, 1);
//   arrow->updateRotation(90);
//   arrow->playTipAni(HVAniArrowSlide, true, 0, 3, 1);   // forever, 3 s apart
//   arrow->stopTipAni();
#include <string>

#include "toolkit/QXSprite.h"

class UnionData;

enum HVAniTypeArrow : int {
    HVAniArrowPoke = 0,   // 10-point pokes along the arrow's axis
    HVAniArrowPulse = 1,  // grows and shrinks, at rotation 0
    HVAniArrowSlide = 2,  // slides the move distance along its axis and jumps back, three times
    HVAniArrowTurn = 3,   // turns 45 degrees and back, three times
    HVAniArrowJump = 4,   // jumps 300 points right and back
};

class TipArrowSprite : public QXSprite {
public:
    static constexpr const char* kDefaultImage = "game/general/arrowSmall.png";

    // Null file: the default image. Null when the image cannot be loaded.
    static TipArrowSprite* create(const char* file, const engine::Vec2& position, float rotation, float scale);
    // From an existing sprite: its image and properties; it takes the sprite's place (and z-order)
    // in its parent.
    static TipArrowSprite* create(QXSprite* sprite);

    virtual float getmoveDistance() const { return _moveDistance; }
    virtual void setmoveDistance(float distance) { _moveDistance = distance; }
    // The slide travel becomes -|distance|.
    void resetMoveDistance(float distance);
    // Added to the rest rotation when the poke and the slide turn the arrow.
    void correctArrowRotation(float degrees) { _rotationCorrection = degrees; }

    // Set the value and keep it as the rest value.
    void updateRotation(float degrees);
    void updatePosition(const engine::Vec2& position);
    void updateScale(float scale);

    // Stops any hint, then plays one; with forever it repeats after interval seconds. A delay other
    // than 0 waits first. turnDuration is the turn's time in style 3.
    void playTipAni(int style, bool forever, float delay, float interval, float turnDuration);
    // Back to rest at once, from any point of a hint or its delay.
    void stopTipAni();

    void playTipAniNotRapeat(int style) { playTipAni(style, false, 0, 3, 1); }
    void playTipAniDelay(int style, float delay) { playTipAni(style, true, delay, 3, 1); }
    // Defaults: forever true, delay 0, interval 3.
    void playTipAniDefault(int style, UnionData* forever = nullptr, UnionData* delay = nullptr,
                           UnionData* interval = nullptr);

    void onEnter() override;

private:
    bool initArrow(const std::string& file, const engine::Vec2& position, float rotation, float scale);

    float _moveDistance = -50;
    float _rotationCorrection = 0;
};
