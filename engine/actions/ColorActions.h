#pragma once
// Interval actions on a node's opacity and colour. Values are rounded to the nearest step and
// kept within 0..255 (an overshooting ease cannot wrap them); the last step sets the end value.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, uint8_t opacity);

protected:
    uint8_t _from = 255;
    uint8_t _to = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // FadeOut
    bool init(float duration) { return FadeTo::init(duration, 255); }
};

// To opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // FadeIn
    bool init(float duration) { return FadeTo::init(duration, 0); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    TintTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, const Color3B& color);

private:
    Color3B _to;
    Color3B _from;
};

// Adds a signed amount to each channel.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

private:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    Color3B _from;
};

}  // namespace engine
