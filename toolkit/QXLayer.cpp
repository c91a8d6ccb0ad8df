/*
 * Draws a layer under an optional GL scissor and passes texture, rectangle and clone requests down
 * to its toolkit children. With clipping on, visit queues one command before and one after the
 * engine's visit: the first saves the current scissor state in members and sets the new box, the
 * second puts the saved state back. The box of the last ordinary draw stays in _scissorRect, which
 * a screen capture reuses. Content rectangles are joined in world space and converted to node
 * space on request.
 */
#include "toolkit/QXLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "engine/app/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

using engine::Node;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kNoEdge = 99999.0f;

// Walks a retained copy of the children: a child's texture load may change the list.
template <class Fn>
void forEachToolkitChild(Node* node, Fn fn) {
    std::vector<RefPtr<Node>> children(node->getChildren().begin(), node->getChildren().end());
    for (const RefPtr<Node>& child : children)
        if (QXBase* base = QXBase::convertToQXBase(child.get())) fn(base);
}

}  // namespace

QXLayer* QXLayer::create() { return engine::createObject<QXLayer>(); }

QXLayer::QXLayer() {
    _cascadeOpacityEnabled = true;
    _cascadeColorEnabled = true;
    // Both lambdas hold a bare this and the renderer gets pointers to these members, so the layer
    // must stay alive until the queued commands have run.
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    _afterDrawCommand.func = [this] { onAfterDraw(); };
}

QXLayer::~QXLayer() = default;

bool QXLayer::init() { return engine::Layer::init(); }

// ---------------------------------------------------------------- clipping

void QXLayer::setClipArea(const Rect& area, bool inParentSpace) {
    _clipArea = area;
    _clipAreaInParentSpace = inParentSpace;
    _clipEnabled = true;
}

// The area goes through the layer's or the parent's transform to world space, then through the
// view's scale and viewport origin: world x 100 at scale 1.5 with origin 20 gives 170, and width
// 200 gives 300. An area in parent space with no parent is taken as world space already.
Rect QXLayer::computeScissorRect() const {
    engine::AffineTransform toWorld = engine::AffineTransform::IDENTITY;
    if (!_clipAreaInParentSpace)
        toWorld = getNodeToWorldAffineTransform();
    else if (Node* parent = getParent())
        toWorld = parent->getNodeToWorldAffineTransform();
    Rect world = toWorld.apply(_clipArea);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return world;
    const Vec2 origin = view->getViewPortRect().origin;
    return Rect(world.origin.x * view->getScaleX() + origin.x, world.origin.y * view->getScaleY() + origin.y,
                world.size.width * view->getScaleX(), world.size.height * view->getScaleY());
}

static void applyScissorBox(const Rect& r) {
    // The casts drop fractions: a left edge at 10.7 becomes 10, a width of 99.9 becomes 99.
    glScissor(static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y), static_cast<GLsizei>(r.size.width),
              static_cast<GLsizei>(r.size.height));
}

void QXLayer::onBeforeDraw() {
    // Read when the command runs, not in visit, because only then has an enclosing clip set its
    // box.
    _scissorWasOn = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (_scissorWasOn) {
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        _previousScissorBox = Rect(static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                                   static_cast<float>(box[3]));
    }
    glEnable(GL_SCISSOR_TEST);

    if (QXCaptureFlags::s_isCaptureScreen) {
        // The capture draws into its own target: the box of the last screen draw, back in design
        // points (unless the capture is at frame size), moved by the captured node's position.
        Rect r = _scissorRect;
        if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
            // Undoes the last step of computeScissorRect: 170 less origin 20, divided by scale
            // 1.5, is 100 again.
            r.origin = r.origin - view->getViewPortRect().origin;
            if (!QXCaptureFlags::s_isCaptureScreenFrameSize) {
                r.origin.x /= view->getScaleX();
                r.origin.y /= view->getScaleY();
                r.size.width /= view->getScaleX();
                r.size.height /= view->getScaleY();
            }
        }
        r.origin = r.origin + QXCaptureFlags::s_isCaptureScreenOffset;
        // This path leaves _scissorRect as it was, so a further capture starts from the same
        // screen box.
        applyScissorBox(r);
        return;
    }

    _scissorRect = computeScissorRect();
    // An own box from x 60 to 160 within an outer one from 0 to 100 leaves 60 to 100.
    if (_scissorWasOn) {
        // Nested clips draw only where they meet; with no overlap nothing is drawn.
        if (!_scissorRect.intersectsRect(_previousScissorBox))
            _scissorRect = Rect::ZERO;
        else
            _scissorRect = _scissorRect.intersection(_previousScissorBox);
    }
    applyScissorBox(_scissorRect);
}

void QXLayer::onAfterDraw() {
    // The engine sets its viewport again (nothing here changes it, but GL state is shared).
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) renderer->applyViewport();
    // Relies on the members filled by the matching onBeforeDraw, so the two commands have to run
    // as a pair.
    if (_scissorWasOn)
        applyScissorBox(_previousScissorBox);
    else
        glDisable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------- drawing

void QXLayer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clipEnabled || !renderer) {
        engine::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The early returns above queue neither command; from here both are queued, which keeps set-up
    // and restoration balanced.
    _beforeDrawCommand.init(_globalZOrder);
    renderer->addCommand(&_beforeDrawCommand);
    engine::Layer::visit(renderer, parentTransform, parentFlags);
    _afterDrawCommand.init(_globalZOrder);
    renderer->addCommand(&_afterDrawCommand);
}

// ---------------------------------------------------------------- rectangles

void QXLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

Rect QXLayer::getSelfRectInNode() { return Rect(Vec2::ZERO, getContentSize()); }

Rect QXLayer::getSelfRectInWorld() { return getNodeToWorldAffineTransform().apply(getSelfRectInNode()); }

// Joins by extremes: children spanning x 10 to 50 and 30 to 90 give x 10 and width 80.
Rect QXLayer::getContentRectInWorld() {
    if (_children.empty()) return getSelfRectInWorld();
    float minX = kNoEdge, minY = kNoEdge, maxX = -kNoEdge, maxY = -kNoEdge;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    forEachToolkitChild(this, [&](QXBase* child) {
        const Rect r = child->getContentRectInWorld();
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    });
    // minX alone decides whether anything was found, so an override of the edge hook has to set it
    // for its edges to count without toolkit children.
    if (minX == kNoEdge) return getSelfRectInWorld();
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The world box is boxed again on the way back, so for a rotated layer the result can be larger
// than the children's true extent.
Rect QXLayer::getContentRectInNode() { return getWorldToNodeAffineTransform().apply(getContentRectInWorld()); }

Size QXLayer::getContentScaleSize() { return getContentRectInWorld().size; }

// ---------------------------------------------------------------- textures

void QXLayer::loadSpriteTexture(bool async) {
    setVisible(true);
    forEachToolkitChild(this, [async](QXBase* child) { child->loadSpriteTexture(async); });
}

void QXLayer::unloadSpriteTexture() {
    setVisible(false);
    forEachToolkitChild(this, [](QXBase* child) { child->unloadSpriteTexture(); });
}

void QXLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    forEachToolkitChild(this, [&](QXBase* child) { child->loadSpriteTextureAddSuffix(suffix, extra, async); });
}

void QXLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    forEachToolkitChild(this, [&](QXBase* child) { child->loadSpriteTextureRemoveSuffix(suffix, async); });
}

// The copy is a plain QXLayer, so a derived class that wants its own type has to override this.
QXBase* QXLayer::clone(bool copyCallbacks, bool cloneOtherChildren) {
    QXLayer* copy = QXLayer::create();
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, copyCallbacks);
    if (_protectedNode) cloneSubNodes(_protectedNode.get(), copy->getProtectedNode(), copyCallbacks, cloneOtherChildren);
    cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
    return copy;
}

// ---------------------------------------------------------------- engine hooks

void QXLayer::onEnter() {
    doOnEnter();
    QXProtectedNodeHost::onEnter();
}

void QXLayer::onExit() {
    doOnExit();
    QXProtectedNodeHost::onExit();
}

void QXLayer::update(float dt) { engine::Layer::update(dt); }
