#pragma once
// The "blurQuick" effect sprite: a fixed 3 x 3 Gaussian (1 2 1 / 2 4 2 / 1 2 1, over 16) of the
// neighbouring texels. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderBlurQuick : public QXSpriteShader {
public:
    static constexpr const char* kName = "blurQuick";
    static const char* const kFragmentSource;
    // addShader ("blurQuick", kFragmentSource).
    static engine::GLProgram* getShader() { return addShader(kName, kFragmentSource); }

    static QXSpriteShaderBlurQuick* create(const std::string& file) { return createEffect<QXSpriteShaderBlurQuick>(file); }
    static QXSpriteShaderBlurQuick* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderBlurQuick>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
    // "resolution": (1 / width, 1 / height) of the texture.
    void onDrawBindParameters(engine::GLProgramState* state) override;
};
