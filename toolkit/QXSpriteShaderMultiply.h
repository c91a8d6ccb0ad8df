#pragma once
// The "multiply" effect sprite: its picture blended with the mask texture (setMaskTexture), giving
// sprite x mask per channel: never lighter. Where the mask is transparent the sprite shows unchanged. Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderMultiply : public QXSpriteShader {
public:
    static constexpr const char* kName = "multiply";
    static const char* const kFragmentSource;

    static QXSpriteShaderMultiply* create(const std::string& file) { return createEffect<QXSpriteShaderMultiply>(file); }
    static QXSpriteShaderMultiply* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderMultiply>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
};
