#pragma once
// The "color" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// the mask's hue and saturation with the sprite's luminosity. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderColor : public QXSpriteShader {
public:
    static constexpr const char* kName = "color";
    static const char* const kFragmentSource;

    static QXSpriteShaderColor* create(const std::string& file) { return createEffect<QXSpriteShaderColor>(file); }
    static QXSpriteShaderColor* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderColor>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
