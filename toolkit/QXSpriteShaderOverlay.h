#pragma once
// The "overlay" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// multiply where the sprite is dark, screen where it is light, per channel. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderOverlay : public QXSpriteShader {
public:
    static constexpr const char* kName = "overlay";
    static const char* const kFragmentSource;

    static QXSpriteShaderOverlay* create(const std::string& file) { return createEffect<QXSpriteShaderOverlay>(file); }
    static QXSpriteShaderOverlay* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderOverlay>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
