#pragma once
// A node that shows a picture: a rectangle of a texture (or a sprite frame of an atlas), drawn as
// one quad through a QuadCommand with the shared position-texture-colour program, so sprites of
// one texture and blend function batch into one draw call. Main thread only.
//
// Geometry: the content size is the picture's untrimmed size; the quad covers the texture
// rectangle, moved by the frame's offset for trimmed atlas pictures. The anchor point defaults to
// the middle.
//
// Re-initialisation: every initWith... resets the look (anchor point to the middle, opacity 255,
// colour white, both flips off, blend function and opacity-modifies-RGB to the texture's
// defaults); the program state (a grey or other effect program) and the node's place in the tree
// are kept. setTexture, setTextureRect and setSpriteFrame change the picture and keep the look.
//
// Blend: textures with premultiplied alpha default to {GL_ONE, GL_ONE_MINUS_SRC_ALPHA} with
// opacity-modifies-RGB on; straight-alpha textures to {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} with
// it off. A blend function set explicitly survives later texture changes.
//
// A sprite without a texture draws its texture rectangle in its colour (a white texture stands
// in), so an empty sprite given a rectangle is a coloured box; with a zero rectangle it draws
// nothing.
//
// The quad command is a member: a sprite drawn twice before the renderer renders shows only the
// second placement. Code that draws a sprite into a render texture and then shows it elsewhere in
// the same frame renders in between (Renderer::render()).
#include <string>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // An empty sprite: no texture, zero rectangle.
    static Sprite* create();
    // The whole picture of a file (loaded through the texture cache); null when it cannot be
    // loaded (the texture cache logs why).
    static Sprite* create(const std::string& filename);
    // A rectangle of the file's picture, in pixels from its top-left corner.
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null for a null texture.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame or a frame whose texture cannot be loaded.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame from SpriteFrameCache; null (logged) when there is none of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    // Initialisers; each resets the look (see above). False when the picture is missing.
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // A null texture is allowed here: the rectangle is drawn in the sprite's colour.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // ---- the picture (the look is kept)
    // Another texture, retained. When the sprite has no rectangle yet it shows the whole texture;
    // otherwise the rectangle stays.
    virtual void setTexture(Texture2D* texture);
    // The whole picture of a file; nothing changes when it cannot be loaded.
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture.get(); }
    // The rectangle of the texture shown, in pixels from the texture's top-left corner; the
    // content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    // rotated: the picture is stored turned 90 degrees clockwise in the texture. untrimmedSize
    // becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // Texture, rectangle, rotation, offset and untrimmed size of the frame; the frame is retained.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // From SpriteFrameCache; nothing changes (logged) when there is no such frame.
    virtual void setSpriteFrame(const std::string& name);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // The frame last set (null when the picture did not come from a frame).
    SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }
    // True when the sprite shows that frame's texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // Where the quad's bottom-left corner lies in node space (trimmed atlas pictures).
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    // ---- flips (mirror the picture inside the content rectangle)
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    // ---- blending and colour
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // On: the vertex colour is multiplied by the opacity (right for premultiplied pictures).
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // The quad as drawn, in node space (tl, bl, tr, br), with the displayed colour.
    const V3F_C4B_T2F_Quad& getQuad() const;

    // Switching a cascade off sets the displayed value without a colour update, so the quad keeps
    // the colour it had: a stale one is worked out first.
    void setCascadeOpacityEnabled(bool enabled) override;
    void setCascadeColorEnabled(bool enabled) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    // The vertex colours follow the displayed colour and opacity. Until its first draw a sprite
    // works them out when the quad is read or drawn, as a new sprite has its colour and opacity
    // set several times first; once drawn, at once, as the renderer reads the quad when it
    // renders.
    void updateColor() override;
    // Picture changes that keep the look.
    void changeTexture(Texture2D* texture);
    void updateVertices();
    void updateTexCoords();

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffsetFromCenter;        // the frame's offset
    Vec2 _offsetPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    mutable V3F_C4B_T2F_Quad _quad;
    mutable bool _quadColorStale = false;
    bool _drawn = false;
    QuadCommand _quadCommand;

private:
    void refreshQuadColor() const;
};

}  // namespace engine
