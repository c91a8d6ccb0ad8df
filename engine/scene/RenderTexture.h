#pragma once
// A node that holds a picture drawn at run time: an offscreen framebuffer (RGBA8, optionally
// with depth and stencil) and a sprite that shows it. Main thread only.
//
// Drawing into it goes through the renderer's queue, so it is ordered with everything else:
//     rt->beginWithClear(0, 0, 0, 0);        // or begin() to draw over what is there
//     node->visit(renderer, Mat4::IDENTITY, kFlagTransformDirty);
//     rt->end();
//     renderer->render();                    // at once, when the pixels are needed now
// Between begin and end one point is one pixel of the texture, (0, 0) at its bottom-left corner.
// A node visited this way draws with its own position, scale and rotation and without its
// parents' transforms, whether or not it belongs to a scene; pass kFlagTransformDirty so that a
// node last placed elsewhere computes its transform again. begin/end pairs may be repeated
// (and nested with other render textures) before the renderer renders. A render texture
// destroyed while its drawing still waits in the queue has the renderer execute the queue first.
//
// The node shows its picture upright through getSprite(), centred on the node's position (the
// node's content size is zero, so its anchor point does not shift the picture). The sprite's
// texture is premultiplied: its default blend is {GL_ONE, GL_ONE_MINUS_SRC_ALPHA} with
// opacity-modifies-RGB on; owners may change both. Children of the render texture are drawn
// over its picture like children of any node.
#include <GLES2/gl2.h>

#include <deque>
#include <string>

#include "engine/renderer/RenderCommand.h"
#include "engine/scene/Node.h"

namespace engine {

class FrameBuffer;
class Image;
class Sprite;

class RenderTexture : public Node {
public:
    // The colour buffer is always RGBA8.
    enum class PixelFormat { RGBA8888 };

    // width x height pixels (at least 1 x 1); depthStencilFormat 0 for none, any other value
    // (e.g. GL_DEPTH24_STENCIL8_OES) for a 24-bit depth and 8-bit stencil buffer. Null when the
    // framebuffer cannot be made. The picture starts transparent.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 GLuint depthStencilFormat = 0);

    RenderTexture();
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height, PixelFormat format, GLuint depthStencilFormat);

    // ---- drawing into the picture (queued; see above)
    void begin();
    // Clears colour (and depth to 1 when the buffer has one) first.
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void end();
    // A begin with the clear and an end.
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    void clearStencil(int stencilValue);
    bool isDrawing() const { return _openPass != nullptr; }

    // ---- reading it back
    // A new upright image of the picture (top row first); the caller releases it. What is queued
    // is rendered first, so the image holds everything drawn so far. Null on failure.
    Image* newImage();
    // Writes the picture (upright) as PNG or JPEG by the extension; a relative path is put under
    // FileUtils' writable folder. isRGBA false drops the alpha channel of a PNG.
    bool saveToFile(const std::string& path, bool isRGBA = true);

    Sprite* getSprite() const { return _sprite.get(); }
    FrameBuffer* getFrameBuffer() const { return _frameBuffer.get(); }
    int getPixelsWide() const;
    int getPixelsHigh() const;

    // ---- node
    void visitOwnContent(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void appendOwnContentNodes(std::vector<Node*>& out) const override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

private:
    // One begin/end pair; kept until the renderer has executed it.
    struct Pass {
        GroupCommand group;
        CustomCommand begin;
        CustomCommand end;
        bool queued = false;
        bool scissorWasOn = false;
        GLint scissorBox[4] = {0, 0, 0, 0};
    };
    void beginPass(GLbitfield clearMask, const Color4F& color, float depth, int stencil);
    Pass* acquirePass();

    RefPtr<FrameBuffer> _frameBuffer;
    RefPtr<Sprite> _sprite;  // its parent is this node, but it is no child
    std::deque<Pass> _passes;             // stable addresses
    Pass* _openPass = nullptr;
};

}  // namespace engine
