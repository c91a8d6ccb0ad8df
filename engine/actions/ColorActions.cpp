/*
 * Changes a node's opacity or colour over time. Starting an action reads the node's current value
 * into _from, and each update mixes from there to the end value with lerpByte and writes the
 * result to the node. Since every step is computed from _from, a change made to the same property
 * by other code while the action runs is overwritten at the next step.
 */
#include "engine/actions/ColorActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// a to b rounded to a byte; exactly b at the end, never outside 0..255.
uint8_t lerpByte(int a, int b, float t) {
    // The end value is an int because TintBy may pass one beyond a byte. From 255 to 0 at t 0.5
    // gives 127.5, rounded to 128; from 0 to 255 at t 1.1 gives 281, clamped to 255.
    if (t == 1) return static_cast<uint8_t>(std::clamp(b, 0, 255));
    float v = std::round(static_cast<float>(a) + static_cast<float>(b - a) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

// ---------------------------------------------------------------- FadeTo / FadeIn / FadeOut

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createObject<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    if (!initWithDuration(duration)) return false;
    _to = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _to); }
// Null because the opacity to go back to is known only once the action has started on a node.
FadeTo* FadeTo::reverse() const { return nullptr; }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_from, _to, t));
}

// Starts from the node's current opacity, not from 0, so a node already at 255 shows no change.
FadeIn* FadeIn::create(float duration) { return createObject<FadeIn>(duration); }
FadeIn* FadeIn::clone() const { return create(_duration); }
// Goes to 0 rather than to the opacity the node had before: from 100, a fade in and its reverse
// end at 0.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) { return createObject<FadeOut>(duration); }
FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

// ---------------------------------------------------------------- TintTo / TintBy

TintTo* TintTo::create(float duration, const Color3B& color) { return createObject<TintTo>(duration, color); }
TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color) {
    if (!initWithDuration(duration)) return false;
    _to = color;
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to); }
TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createObject<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    if (!initWithDuration(duration)) return false;
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }
// Undoes the tint only if no channel was clamped: 200 plus 100 stops at 255, and the reverse then
// leads to 155.
TintBy* TintBy::reverse() const {
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) return;
    // The sums are not clamped beforehand, which sets the pace: from 200 with a delta of 100, a
    // channel is at 250 at t 0.5 and reaches 255 well before the end.
    _target->setColor(Color3B(lerpByte(_from.r, _from.r + _deltaR, t), lerpByte(_from.g, _from.g + _deltaG, t),
                              lerpByte(_from.b, _from.b + _deltaB, t)));
}

}  // namespace engine
