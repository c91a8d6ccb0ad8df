/*
 * Records begin/end pairs as renderer commands that redirect drawing into an offscreen
 * framebuffer, and shows the result through a sprite. beginPass opens a command group, whatever is
 * visited next lands in that group, and end closes it; GL sees none of this until the renderer
 * executes its queue. Each pair lives in a Pass that stays reserved until its end callback has
 * run, so commands and callbacks can hold pointers to it. Reading back therefore renders the queue
 * first. The sprite has this node as parent without being in its child list, so the node overrides
 * forward visits, lifecycle calls, opacity and colour to it by hand.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/Sprite.h"

namespace engine {

// A failed init deletes the object directly, since it has not been handed to the autorelease pool
// yet; delete also accepts the null that a nothrow new can return.
RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, GLuint depthStencilFormat) {
    auto* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    if (_openPass) {
        ENGINE_LOG("destroyed between begin and end");
        // Closing the pass first completes the group, so the render below never executes a begin
        // without its end, and the renderer's group stack is popped again.
        end();
    }
    // The renderer's queue points into _passes and at the framebuffer: a pass still waiting there
    // (drawn into, then dropped within one update) is executed now rather than left dangling.
    bool queued = false;
    // A pass counts as queued from beginPass until its end callback has run, so this also finds
    // the one just closed above.
    for (const Pass& p : _passes) queued = queued || p.queued;
    if (queued) {
        Renderer* renderer = SceneHost::get()->getRenderer();
        if (renderer && !renderer->isRendering())
            renderer->render();
        else if (renderer)
            ENGINE_LOG("destroyed while the renderer executes its drawing");
    }
    // Another owner may keep the sprite alive, and its parent pointer must not outlast this node.
    // The sprite is null when init failed.
    if (_sprite) _sprite->setParent(nullptr);
}

// The pixel format is ignored because colour is RGBA8 in every case. Both members are assigned
// only after the framebuffer and the sprite exist, so a failed init leaves them null; the null
// checks elsewhere in the class rely on that.
bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat, GLuint depthStencilFormat) {
    if (!Node::init()) return false;
    if (width <= 0 || height <= 0) {
        ENGINE_LOG("refused: size %d x %d", width, height);
        return false;
    }
    FrameBuffer* fb = FrameBuffer::create(
        width, height, depthStencilFormat ? FrameBuffer::DepthStencil::DEPTH24_STENCIL8 : FrameBuffer::DepthStencil::NONE);
    if (!fb) return false;
    // New storage holds whatever the driver left there.
    {
        // The clear runs immediately, not through the queue, so the current binding and scissor
        // switch are remembered and put back for whoever was drawing.
        GLuint previous = FrameBuffer::currentBinding();
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // glClear obeys the scissor box and the write masks. With the scissor left on, only part
        // of the new storage would be cleared.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, fb->getFBO());
        glClearColor(0, 0, 0, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | (depthStencilFormat ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        glBindFramebuffer(GL_FRAMEBUFFER, previous);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    Sprite* sprite = Sprite::createWithTexture(fb->getTexture());
    if (!sprite) return false;
    _frameBuffer.reset(fb);
    // Framebuffer textures hold their bottom row first.
    sprite->setFlippedY(true);
    // This sets only the parent pointer; addChild is not used, so the sprite does not show up
    // among the children that owners add.
    sprite->setParent(this);
    _sprite.reset(sprite);
    return true;
}

// Both size getters read the framebuffer, so they need a successful init.
int RenderTexture::getPixelsWide() const { return _frameBuffer->getWidth(); }
int RenderTexture::getPixelsHigh() const { return _frameBuffer->getHeight(); }

// ---------------------------------------------------------------- drawing into it

RenderTexture::Pass* RenderTexture::acquirePass() {
    // Reuses the first pass whose commands have been executed, otherwise grows the deque. Three
    // pairs recorded before one render occupy three passes; after that render all three are free
    // and the next begin takes the first again. Appending to a deque leaves existing elements in
    // place, which keeps the queued pointers valid.
    for (Pass& p : _passes)
        if (!p.queued) return &p;
    _passes.emplace_back();
    return &_passes.back();
}

// Reserves a pass, opens its group and queues the callback that binds and clears the target. A
// zero clearMask keeps the existing picture. Without a renderer, or with a pass already open, it
// returns before changing anything.
void RenderTexture::beginPass(GLbitfield clearMask, const Color4F& color, float depth, int stencil) {
    Renderer* renderer = SceneHost::get()->getRenderer();
    if (!renderer) {
        ENGINE_LOG("no renderer: nothing is drawn");
        return;
    }
    if (_openPass) {
        ENGINE_LOG("begin while already drawing into this render texture; ignored");
        return;
    }
    if (_frameBuffer->getDepthStencil() == FrameBuffer::DepthStencil::NONE)
        clearMask &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Pass* pass = acquirePass();
    // Marked now, not when executed, so that another begin before the next render cannot pick the
    // same pass and overwrite its waiting commands.
    pass->queued = true;
    _openPass = pass;

    pass->group.init(_globalZOrder, /*framed=*/true);  // begin and end bracket whatever is drawn
    // The group command goes into the current queue before its group is pushed. That fixes the
    // place of the whole pass among the surrounding commands, while everything added until
    // popGroup goes inside it.
    renderer->addCommand(&pass->group);
    renderer->pushGroup(&pass->group);
    FrameBuffer* fb = _frameBuffer.get();
    // Runs later, when the renderer reaches the command, so the clear values are captured by copy.
    // The raw framebuffer and pass pointers hold because the destructor has a waiting queue
    // executed first.
    pass->begin.init(_globalZOrder, [renderer, fb, pass, clearMask, color, depth, stencil] {
        // The screen's scissor box means nothing here; clipping nodes inside set their own.
        pass->scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
        if (pass->scissorWasOn) glGetIntegerv(GL_SCISSOR_BOX, pass->scissorBox);
        glDisable(GL_SCISSOR_TEST);
        // The target must be bound before the clear, which acts on the current framebuffer.
        renderer->beginRenderTarget(fb);
        if (clearMask) {
            glClearColor(color.r, color.g, color.b, color.a);
            // Earlier drawing may have left write masks off, and glClear would then skip those
            // channels or buffers.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearDepthf(depth);
            glDepthMask(GL_TRUE);
            glClearStencil(stencil);
            glStencilMask(0xff);
            glClear(clearMask);
        }
    });
    renderer->addCommand(&pass->begin);
}

void RenderTexture::begin() { beginPass(0, Color4F(), 1, 0); }

// Of the beginWithClear forms, only the one taking a stencil value clears the stencil; here it
// keeps its contents.
void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, Color4F(r, g, b, a), 1, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, Color4F(r, g, b, a), depthValue, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, Color4F(r, g, b, a), depthValue,
              stencilValue);
}

// Queues the restoring callback and closes the group. The pass stops being open at once, so a new
// begin may follow in the same frame, but it stays reserved until the callback has run.
void RenderTexture::end() {
    Renderer* renderer = SceneHost::get()->getRenderer();
    Pass* pass = _openPass;
    if (!renderer || !pass) {
        if (renderer) ENGINE_LOG("end without begin");
        return;
    }
    _openPass = nullptr;
    pass->end.init(_globalZOrder, [renderer, pass] {
        renderer->endRenderTarget();
        // The begin callback read the box only if the scissor test was on, so it is restored only
        // in that case.
        if (pass->scissorWasOn) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass->scissorBox[0], pass->scissorBox[1], pass->scissorBox[2], pass->scissorBox[3]);
        }
        // Last step of the pass: from here acquirePass may hand it out again.
        pass->queued = false;
    });
    // Added before popGroup so that it is the last command inside the group; after the pop it
    // would land in the enclosing queue.
    renderer->addCommand(&pass->end);
    renderer->popGroup();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

// Without a depth and stencil buffer beginPass drops the bit, and the pass runs without clearing
// anything. clearStencil behaves the same way.
void RenderTexture::clearDepth(float depthValue) {
    beginPass(GL_DEPTH_BUFFER_BIT, Color4F(), depthValue, 0);
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    beginPass(GL_STENCIL_BUFFER_BIT, Color4F(), 1, stencilValue);
    end();
}

// ---------------------------------------------------------------- reading back

Image* RenderTexture::newImage() {
    if (_openPass) ENGINE_LOG("read back between begin and end: the open drawing is not included");
    Renderer* renderer = SceneHost::get()->getRenderer();
    // The pixels exist only once queued passes have executed. When called from within rendering,
    // the queue is not started again and the image shows what has been executed so far.
    if (renderer && !renderer->isRendering()) renderer->render();
    return _frameBuffer->newImage();
}

bool RenderTexture::saveToFile(const std::string& path, bool isRGBA) {
    if (path.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    // An absolute path is used as given; \"shots/a.png\" is appended to the writable folder.
    std::string fullPath = files->isAbsolutePath(path) ? path : files->getWritablePath() + path;
    Image* image = newImage();
    if (!image) return false;
    bool ok = image->saveToFile(fullPath, !isRGBA);
    // newImage hands over ownership, so the image is released whether or not the write succeeded.
    image->release();
    if (!ok) ENGINE_LOG("cannot write \"%s\"", fullPath.c_str());
    return ok;
}

// ---------------------------------------------------------------- node

// The picture sits where a node's own drawing would: between the children below and above it.
void RenderTexture::visitOwnContent(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The sprite is missing from the child list, so it has to be visited explicitly.
    _sprite->visit(renderer, transform, flags);
}

// Touch listeners on the picture rank where it is drawn.
void RenderTexture::appendOwnContentNodes(std::vector<Node*>& out) const {
    if (_sprite) out.push_back(_sprite.get());
}

// The sprite is no child, but it runs (its actions, such as fades) with the node.
void RenderTexture::onEnter() {
    Node::onEnter();
    _sprite->onEnter();
}

void RenderTexture::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    _sprite->onEnterTransitionDidFinish();
}

void RenderTexture::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    _sprite->onExitTransitionDidStart();
}

void RenderTexture::onExit() {
    // Reverse of onEnter: the sprite leaves while the node is still running.
    _sprite->onExit();
    Node::onExit();
}

void RenderTexture::cleanup() {
    Node::cleanup();
    _sprite->cleanup();
}

// With cascading on, the sprite gets this node's displayed opacity, for example 128; with it off
// it gets 255, which leaves its own opacity unreduced. Colour works the same way below, with white
// as the neutral value.
void RenderTexture::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_sprite) _sprite->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
}

void RenderTexture::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (_sprite) _sprite->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE);
}

}  // namespace engine
