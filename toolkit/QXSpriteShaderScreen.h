#pragma once
// The "screen" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// 1 - (1 - sprite) x (1 - mask) per channel: never darker. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderScreen : public QXSpriteShader {
public:
    static constexpr const char* kName = "screen";
    static const char* const kFragmentSource;

    static QXSpriteShaderScreen* create(const std::string& file) { return createEffect<QXSpriteShaderScreen>(file); }
    static QXSpriteShaderScreen* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderScreen>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
