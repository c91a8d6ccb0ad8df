#pragma once
// The "colorhsl" effect sprite: colours its picture in HSL. The hue comes from the mask colour,
// the saturation is the mask colour's times the saturation scale, the lightness the picture's
// times the luminosity scale (both clamped to 0..1); alpha is kept. Main thread only.
#include "engine/base/Types.h"
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderColorHSL : public QXSpriteShader {
public:
    static constexpr const char* kName = "colorhsl";
    static const char* const kFragmentSource;

    static QXSpriteShaderColorHSL* create(const std::string& file) { return createEffect<QXSpriteShaderColorHSL>(file); }
    static QXSpriteShaderColorHSL* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderColorHSL>(texture);
    }

    // "s_scale", default 1.
    void setSaturationScale(float scale) { _saturationScale = scale; }
    float getSaturationScale() const { return _saturationScale; }
    // "l_scale", default 1.
    void setLuminosityScale(float scale) { _luminosityScale = scale; }
    float getLuminosityScale() const { return _luminosityScale; }
    // "c_mask", the colour's bytes as a 3-vector (white by default).
    void setMaskColor(const engine::Color3B& color) { _maskColor = color; }
    const engine::Color3B& getMaskColor() const { return _maskColor; }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
    void onDrawBindParameters(engine::GLProgramState* state) override;

protected:
    float _saturationScale = 1.0f;
    float _luminosityScale = 1.0f;
    engine::Color3B _maskColor = engine::Color3B::WHITE;
};
