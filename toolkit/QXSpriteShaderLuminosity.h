#pragma once
// The "luminosity" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// the mask's luminosity with the sprite's hue and saturation. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderLuminosity : public QXSpriteShader {
public:
    static constexpr const char* kName = "luminosity";
    static const char* const kFragmentSource;

    static QXSpriteShaderLuminosity* create(const std::string& file) { return createEffect<QXSpriteShaderLuminosity>(file); }
    static QXSpriteShaderLuminosity* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderLuminosity>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
