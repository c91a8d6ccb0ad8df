/*
 * Builds frames in two ways: around a texture the caller already has, or around a file name whose
 * texture is fetched from the texture cache on the first getTexture(). The short create calls fill
 * in the values of an untrimmed, unrotated picture and pass on to the long ones, which run the
 * matching init and return an autoreleased frame, or null when init refuses. A caller that keeps
 * the frame must retain it.
 */
#include "engine/renderer/SpriteFrame.h"

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    // Also reached when the allocation gave null, which delete ignores.
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    // Only an empty name fails here; a file that cannot be loaded shows up later, as a null from
    // getTexture().
    if (filename.empty()) return false;
    _textureFilename = filename;
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) return false;
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() = default;

Texture2D* SpriteFrame::getTexture() {
    // A failed load leaves _texture null, so the next call tries the file again.
    if (!_texture && !_textureFilename.empty()) setTexture(TextureCache::getInstance()->addImage(_textureFilename));
    return _texture.get();
}

void SpriteFrame::setTexture(Texture2D* texture) {
    _texture.reset(texture);
}

}  // namespace engine
