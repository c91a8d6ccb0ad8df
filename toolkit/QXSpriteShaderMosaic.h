#pragma once
// The "mosaic" effect sprite: the texture cut into square blocks of mosaic x mosaic texels from
// its top-left corner; every pixel shows the average of its block (texels past the texture's
// edge do not count; at most 64 x 64 texels a block are averaged). Main thread only.
#include "toolkit/QXSpriteShader.h"

class QXSpriteShaderMosaic : public QXSpriteShader {
public:
    static constexpr const char* kName = "mosaic";
    static const char* const kFragmentSource;
    // addShader ("mosaic", kFragmentSource).
    static engine::GLProgram* getShader() { return addShader(kName, kFragmentSource); }

    static QXSpriteShaderMosaic* create(const std::string& file) { return createEffect<QXSpriteShaderMosaic>(file); }
    static QXSpriteShaderMosaic* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderMosaic>(texture);
    }

    // "mosaic": the block size in texels, default 12; values <= 0 are ignored.
    void setMosaic(float size) {
        if (size > 0) _mosaic = size;
    }
    float getMosaic() const { return _mosaic; }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
    // "resolution": the texture's size in pixels; "mosaic".
    void onDrawBindParameters(engine::GLProgramState* state) override;

protected:
    float _mosaic = 12.0f;
};
