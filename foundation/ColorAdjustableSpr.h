#pragma once
// A sprite drawn with "shader/HSLadjust.fsh": its hue turned by a number of degrees and its
// saturation and lightness moved (each -1..1, the results kept within 0..1); alpha is kept.
#include "foundation/ShaderFileSprite.h"

class ColorAdjustableSpr : public ShaderFileSprite {
public:
    static constexpr const char* kName = "Shader_HSLAdjust";
    static constexpr const char* kFile = "shader/HSLadjust.fsh";

    // Null when the picture or the shader cannot be loaded.
    static ColorAdjustableSpr* create(const std::string& file) { return createEffect<ColorAdjustableSpr>(file); }
    static ColorAdjustableSpr* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<ColorAdjustableSpr>(texture);
    }

    void setHSL(float hueDegrees, float saturation, float lightness) {
        _hue = hueDegrees;
        _saturation = saturation;
        _lightness = lightness;
    }
    float getHue() const { return _hue; }
    float getSaturation() const { return _saturation; }
    float getLightness() const { return _lightness; }

    const char* getShaderFile() const override { return kFile; }
    const char* getShaderName() const override { return kName; }
    void onDrawBindParameters(engine::GLProgramState* state) override {
        state->setUniformFloat("u_hue", _hue);
        state->setUniformFloat("u_saturation", _saturation);
        state->setUniformFloat("u_lightness", _lightness);
    }

private:
    float _hue = 0;
    float _saturation = 0;
    float _lightness = 0;
};
