/*
 * Draws a picture with a coloured halo whose strength rises and falls over time. Initialisation
 * makes a tinting sprite, a render texture and a blurring sprite; the last shows the render
 * texture, so that must exist first. Updates move the strength. A visit, while the sprite is
 * visible, tints the shape into the render texture before the normal visit draws the blurred child
 * and the picture.
 */
#include "foundation/CGlow.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "foundation/ShaderFileSprite.h"

namespace {

class GlowShapeSprite : public ShaderFileSprite {
public:
    static GlowShapeSprite* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<GlowShapeSprite>(texture);
    }
    const char* getShaderFile() const override { return CGlow::kBrightnessFile; }
    const char* getShaderName() const override { return CGlow::kBrightnessName; }
    void onDrawBindParameters(engine::GLProgramState* state) override {
        // Colour bytes become fractions, so 255, 240, 120 is sent as about 1, 0.94, 0.47; the
        // fourth component carries the glow strength.
        state->setUniformVec4("glowcolor", colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, strength);
    }
    engine::Color3B colour;
    float strength = 0;
};

class GlowBlurSprite : public ShaderFileSprite {
public:
    static GlowBlurSprite* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<GlowBlurSprite>(texture);
    }
    const char* getShaderFile() const override { return CGlow::kBlurFile; }
    const char* getShaderName() const override { return CGlow::kBlurName; }
    void onDrawBindParameters(engine::GLProgramState* state) override {
        // The shader gets the size of one texel, 0.005 for a texture 200 pixels wide; the test
        // avoids dividing by zero on an empty texture.
        if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0) {
            state->setUniformVec2("resolution",
                                  engine::Vec2(1.0f / _texture->getPixelsWide(), 1.0f / _texture->getPixelsHigh()));
        }
        state->setUniformFloat("blurRadius", blurRadius);
        state->setUniformFloat("sampleNum", sampleNum);
    }
    float blurRadius = 6;
    float sampleNum = 3;
};

}  // namespace

CGlow* CGlow::create(const std::string& file, const engine::Color3B& glowColor, float blurRadius, float sampleNum) {
    return engine::createObjectWith<CGlow>(
        [&](CGlow* glow) { return glow->initGlow(file, glowColor, blurRadius, sampleNum); });
}

bool CGlow::initGlow(const std::string& file, const engine::Color3B& glowColor, float blurRadius, float sampleNum) {
    if (!initWithFile(file, true)) return false;
    _glowColor = glowColor;
    // Room around the picture for the blur to spread into.
    _margin = std::ceil(std::max(blurRadius, 0.0f)) * 2;
    const engine::Size size = getContentSize();
    GlowShapeSprite* shape = GlowShapeSprite::createWithTexture(getTexture());
    if (!shape) return false;
    shape->setTextureRect(getTextureRect());
    shape->setPosition(engine::Vec2(size.width / 2 + _margin, size.height / 2 + _margin));
    // The shape grows by the blur radius on every side, so the blurred halo reaches past the
    // picture's edge instead of fading out at it.
    if (size.width > 0 && size.height > 0) {
        // With radius 6 and a 100 x 50 picture the margin is 12 and the target 124 x 74; the shape
        // is stretched to 112 x 62, which leaves 6 clear units on each side for the blur.
        const float grow = std::max(blurRadius, 0.0f) * 2;
        shape->setScale((size.width + grow) / size.width, (size.height + grow) / size.height);
    }
    _shape.reset(shape);
    _glowTarget.reset(engine::RenderTexture::create(static_cast<int>(size.width + 2 * _margin),
                                                   static_cast<int>(size.height + 2 * _margin)));
    if (!_glowTarget) return false;
    GlowBlurSprite* blurred = GlowBlurSprite::createWithTexture(_glowTarget->getSprite()->getTexture());
    if (!blurred) return false;
    blurred->blurRadius = blurRadius;
    blurred->sampleNum = sampleNum;
    blurred->setFlippedY(true);  // render-texture pictures are stored bottom row first
    // The shape is centred in the target and the target's picture is centred here, so the halo
    // lines up despite its margin.
    blurred->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    _blurred = blurred;
    addChild(blurred, -1);
    scheduleUpdate();
    return true;
}

void CGlow::setGlowStrength(float strength) { _strength = std::clamp(strength, 0.0f, 1.0f); }

void CGlow::update(float dt) {
    QXSprite::update(dt);
    // The strength is reflected at the ends, not cut: 0.95 plus a step of 0.1 gives 1.05, which
    // becomes 0.95 on the way down. The inner limits keep a very long frame from leaving 0..1.
    _strength += _direction * dt;
    if (_strength >= 1) {
        _strength = 2 - std::min(_strength, 2.0f);
        _direction = -1;
    } else if (_strength <= 0) {
        _strength = -std::max(_strength, -1.0f);
        _direction = 1;
    }
}

void CGlow::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    if (isVisible() && _shape && _glowTarget) {
        auto* shape = static_cast<GlowShapeSprite*>(_shape.get());
        shape->colour = _glowColor;
        shape->strength = _strength;
        // First pass, queued before this frame's drawing of the sprite and its blurred glow.
        _glowTarget->beginWithClear(0, 0, 0, 0);
        // The shape's position is in the target's own coordinates, so the identity matrix is used;
        // the parent's transform would shift the halo inside the texture.
        shape->visit(renderer, engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
        _glowTarget->end();
    }
    QXSprite::visit(renderer, parentTransform, parentFlags);
}
