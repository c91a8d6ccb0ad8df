#pragma once
// The "saturation" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// the mask's saturation with the sprite's hue and luminosity. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderSaturation : public QXSpriteShader {
public:
    static constexpr const char* kName = "saturation";
    static const char* const kFragmentSource;

    static QXSpriteShaderSaturation* create(const std::string& file) { return createEffect<QXSpriteShaderSaturation>(file); }
    static QXSpriteShaderSaturation* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderSaturation>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
