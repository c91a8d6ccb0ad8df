#pragma once
// The "hue" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// the mask's hue with the sprite's saturation and luminosity. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderHue : public QXSpriteShader {
public:
    static constexpr const char* kName = "hue";
    static const char* const kFragmentSource;

    static QXSpriteShaderHue* create(const std::string& file) { return createEffect<QXSpriteShaderHue>(file); }
    static QXSpriteShaderHue* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderHue>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
