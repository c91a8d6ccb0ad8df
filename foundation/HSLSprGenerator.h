#pragma once
// Process-wide cache of recoloured pictures: the first request for a picture with a hue,
// saturation and lightness setting draws it once through ColorAdjustableSpr into a render
// texture and keeps that by key; every later request gets a sprite on the kept texture.
// Main thread only (it draws).
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/RenderTexture.h"

namespace engine {
class Texture2D;
}  // namespace engine

class QXSprite;

class HSLSprGenerator {
public:
    static HSLSprGenerator* getInstance();

    // A new toolkit sprite of the recoloured picture; null when the picture or the shader cannot
    // be loaded.
    QXSprite* getSprite(const std::string& file, float hueDegrees, float saturation, float lightness);
    // The kept texture of that setting (drawn on first use); null as above.
    engine::Texture2D* getTexture(const std::string& file, float hueDegrees, float saturation, float lightness);

    size_t size() const { return _kept.size(); }
    // Drops every kept picture (before the GL context goes).
    void clear() { _kept.clear(); }

private:
    HSLSprGenerator() = default;
    std::map<std::string, engine::RefPtr<engine::RenderTexture>> _kept;
};
