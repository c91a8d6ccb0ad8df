#pragma once
// The "blur" effect sprite: each pixel is a tent-weighted average of the texels within the blur
// radius (in texels), sampled every radius / sample-count texels along both axes (at most 32
// samples an axis). Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderBlur : public QXSpriteShader {
public:
    static constexpr const char* kName = "blur";
    static const char* const kFragmentSource;
    // addShader ("blur", kFragmentSource).
    static engine::GLProgram* getShader() { return addShader(kName, kFragmentSource); }

    static QXSpriteShaderBlur* create(const std::string& file) { return createEffect<QXSpriteShaderBlur>(file); }
    static QXSpriteShaderBlur* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderBlur>(texture);
    }

    // "blurRadius" in texels, default 5; values <= 0 are ignored.
    void setBlurRadius(float radius) {
        if (radius > 0) _blurRadius = radius;
    }
    float getBlurRadius() const { return _blurRadius; }
    // "sampleNum", default 3; values <= 1 are ignored.
    void setBlurSampleNum(float samples) {
        if (samples > 1) _sampleNum = samples;
    }
    float getBlurSampleNum() const { return _sampleNum; }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
    // "resolution" (1 / width, 1 / height) of the texture, radius, samples and "sampleStep".
    void onDrawBindParameters(engine::GLProgramState* state) override;

protected:
    float _blurRadius = 5.0f;
    float _sampleNum = 3.0f;
};
