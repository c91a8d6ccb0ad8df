/*
 * Draws a recoloured picture once off screen and serves later requests from the kept result.
 * getSprite asks getTexture, which looks in _kept and paints only on a miss; the sprite is made
 * anew for each call but shares the texture.
 */
#include "foundation/HSLSprGenerator.h"

#include <cstdio>

#include "engine/app/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "foundation/ColorAdjustableSpr.h"
#include "toolkit/QXSprite.h"

HSLSprGenerator* HSLSprGenerator::getInstance() {
    static HSLSprGenerator instance;
    return &instance;
}

engine::Texture2D* HSLSprGenerator::getTexture(const std::string& file, float hue, float saturation, float lightness) {
    char setting[64];
    // %g keeps six significant digits, so settings that differ only beyond them share one picture.
    // Hue 30, saturation 0.5 and lightness 0 give "|30|0.5|0".
    std::snprintf(setting, sizeof setting, "|%g|%g|%g", hue, saturation, lightness);
    const std::string key = file + setting;
    auto found = _kept.find(key);
    if (found != _kept.end()) return found->second->getSprite()->getTexture();

    ColorAdjustableSpr* painter = ColorAdjustableSpr::create(file);
    // A failure is not kept, so the next request tries again.
    if (!painter) return nullptr;
    painter->setHSL(hue, saturation, lightness);
    const engine::Size size = painter->getContentSize();
    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!target) return nullptr;
    painter->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    target->beginWithClear(0, 0, 0, 0);
    painter->visit(engine::Director::getInstance()->getRenderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
    target->end();
    // The RefPtr in _kept holds the target, and with it the texture, until clear().
    _kept.emplace(key, target);
    return target->getSprite()->getTexture();
}

QXSprite* HSLSprGenerator::getSprite(const std::string& file, float hue, float saturation, float lightness) {
    engine::Texture2D* texture = getTexture(file, hue, saturation, lightness);
    if (!texture) return nullptr;
    QXSprite* sprite = QXSprite::createWithTexture(texture);
    // Render-texture pictures are stored bottom row first.
    if (sprite) sprite->setFlippedY(true);
    return sprite;
}
