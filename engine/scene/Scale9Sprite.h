#pragma once
// The nine-slice sprite: a picture cut by its cap insets into corners (drawn at their own size),
// edges (stretched along one axis) and a centre (stretched along both), so that it fills any
// content size without distorting its border. With slicing off the whole picture is stretched to
// the content size. Up to nine quads, drawn by one QuadCommand. Main thread only.
//
// Cap insets: the centre rectangle in picture pixels from the picture's top-left corner. A zero
// rectangle means the middle third on each axis; insets reaching past the picture are clipped to
// it. When the content size is smaller than the two caps of an axis together, both caps shrink in
// proportion and the centre vanishes.
//
// Sizes: the original size is the picture's size; the content size (the preferred size) starts
// there after every initialisation from a picture. Initialisers that name no insets keep the
// insets and the slicing switch already set, so a node set up first and given its picture later
// keeps its settings.
//
// States: NORMAL draws with the standard position-texture-colour program, GRAY through a
// luminance program (0.299 r + 0.587 g + 0.114 b, alpha kept). A program state set directly with
// setGLProgramState is used as it is.
#include <string>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    enum class State { NORMAL, GRAY };

    // Key of the grey program in GLProgramCache.
    static const char* const SHADER_NAME_GRAY;

    // Empty: no picture, zero size, slicing on.
    static Scale9Sprite* create();
    // Null when the picture cannot be loaded. rect: part of the file's picture, pixels from its
    // top-left corner (zero: all of it).
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect = Rect::ZERO,
                                           const Rect& capInsets = Rect::ZERO);

    Scale9Sprite();
    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // rect zero: the whole texture. rotated: stored turned 90 degrees clockwise (atlas frames).
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // Whether the picture is stored turned in its texture (an atlas frame).
    bool isTextureRectRotated() const { return _rotated; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }

    void setContentSize(const Size& size) override;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _contentSize; }
    // The picture's own size (zero without a picture).
    const Size& getOriginalSize() const { return _originalSize; }

    void setState(State state);
    State getState() const { return _state; }

    // Default: premultiplied-alpha blending for premultiplied pictures, straight otherwise.
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    Texture2D* getTexture() const { return _texture.get(); }
    // The picture's rectangle in its texture.
    const Rect& getTextureRect() const { return _rect; }
    // The quads as drawn, in node space (valid after a draw).
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateColor() override;
    void rebuildQuads();
    Vec2 texCoordOf(float pictureX, float pictureY) const;

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Size _originalSize;
    Rect _capInsets;
    bool _scale9Enabled = true;
    State _state = State::NORMAL;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendFuncSet = false;

    std::vector<V3F_C4B_T2F_Quad> _quads;
    bool _quadsDirty = true;
    QuadCommand _command;
};

}  // namespace engine
