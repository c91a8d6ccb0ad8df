#pragma once
// Layers that fill their content rectangle with colour: LayerColor with one colour, LayerGradient
// with a linear blend between two. Colours are straight (not premultiplied) and drawn with the
// position-colour program and the blend {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} unless another is
// set. Main thread only.
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Transparent black over the window.
    static LayerColor* create();
    // The colour over the window (the design size).
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    LayerColor();
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // The four corners as drawn, in node space: bottom-left, bottom-right, top-left, top-right.
    const V3F_C4B_T2F* getVertices() const { return _verts; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateColor() override;
    void updateVertices();

    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    V3F_C4B_T2F _verts[4];  // bl, br, tl, tr
    TrianglesCommand _command;
};

// A blend from the start colour to the end colour along a direction (by default (0, -1): start at
// the top, end at the bottom). With compressed interpolation (the default) the full start and end
// colours reach the content rectangle's corners for any direction; without it a direction that is
// not diagonal leaves the colours short of them.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // From start to end; a zero vector keeps the previous colours.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    void updateColor() override;

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0, -1};
    bool _compressedInterpolation = true;
};

}  // namespace engine
