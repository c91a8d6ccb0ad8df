#pragma once
// One picture inside a texture (an atlas region). Main thread only.
//
// rect: where the picture lies in the texture, in points (= pixels here), with the picture's own
// width and height; a rotated frame is stored turned 90 degrees clockwise in the texture, so it
// covers rect.size.height x rect.size.width texels there. offset: how far the centre of the
// trimmed picture lies from the centre of the original (untrimmed) picture, y up. originalSize:
// the untrimmed picture size.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // From a file: the texture is taken from the texture cache when first asked for.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    ~SpriteFrame() override;

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    Rect getRectInPixels() const { return _rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Vec2 getOffsetInPixels() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }
    Size getOriginalSizeInPixels() const { return _originalSize; }

    // The texture (loaded through the texture cache on first use for a frame made from a file);
    // null when the file cannot be loaded.
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return _textureFilename; }

private:
    RefPtr<Texture2D> _texture;
    std::string _textureFilename;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
