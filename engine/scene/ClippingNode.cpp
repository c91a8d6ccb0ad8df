#include "engine/scene/ClippingNode.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

constexpr int kStencilBits = 8;
// The innermost clipping layer whose passes are running (render time); -1 when none.
int s_currentLayer = -1;

// Puts a program state on every drawing node of a subtree and gives the old ones back after.
class ProgramSwap {
public:
    ProgramSwap(Node* root, GLProgramState* state) { apply(root, state); }
    ~ProgramSwap() {
        for (auto& [node, old] : _saved) node->setGLProgramState(old.get());
    }
    ProgramSwap(const ProgramSwap&) = delete;
    ProgramSwap& operator=(const ProgramSwap&) = delete;

private:
    void apply(Node* node, GLProgramState* state) {
        if (node->getGLProgramState()) {
            _saved.emplace_back(node, RefPtr<GLProgramState>(node->getGLProgramState()));
            node->setGLProgramState(state);
        }
        for (Node* child : node->getChildren()) apply(child, state);
    }
    std::vector<std::pair<Node*, RefPtr<GLProgramState>>> _saved;
};

}  // namespace

ClippingNode* ClippingNode::create() { return createObject<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createObject<ClippingNode>(stencil); }

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    if (_stencil) _stencil->setParent(nullptr);
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    if (!ENGINE_ASSERT(!stencil || !stencil->getParent() || stencil->getParent() == this,
                       "refused: the stencil already has a parent"))
        return;
    if (_stencil) {
        if (_running) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->setParent(nullptr);
    }
    _stencil.reset(stencil);
    if (_stencil) {
        _stencil->setParent(this);
        if (_running) {
            _stencil->onEnter();
            _stencil->onEnterTransitionDidFinish();
        }
    }
}

void ClippingNode::setAlphaThreshold(float threshold) {
    _alphaThreshold = std::clamp(threshold, 0.0f, 1.0f);
    if (_alphaThreshold >= 1.0f) return;
    if (!_alphaTestState) {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP);
        if (!program) return;  // logged by the cache; the stencil then counts every pixel
        _alphaTestState.reset(GLProgramState::create(program));
    }
    _alphaTestState->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, _alphaThreshold);
}

// ---------------------------------------------------------------- lifecycle (the stencil runs with the node)

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    Node::cleanup();
    if (_stencil) _stencil->cleanup();
}

// ---------------------------------------------------------------- drawing

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !hasContent()) return;
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_stencil || !_stencil->isVisible()) {
        // An empty shape: nothing is inside it, everything outside.
        if (_inverted) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    renderer->pushMatrix(MatrixType::MODELVIEW);
    renderer->loadMatrix(MatrixType::MODELVIEW, _modelViewTransform);

    // All five parts share the node's z, so they run in this order whatever the z of what the
    // stencil and the children queue inside their groups.
    const float z = _globalZOrder;
    _group.init(z);
    renderer->addCommand(&_group);
    renderer->pushGroup(&_group);

    _beforeVisit.init(z, [this] { onBeforeVisit(); });
    renderer->addCommand(&_beforeVisit);

    _stencilGroup.init(z);
    renderer->addCommand(&_stencilGroup);
    renderer->pushGroup(&_stencilGroup);
    visitStencil(renderer, flags);
    renderer->popGroup();

    _afterDrawStencil.init(z, [this] { onAfterDrawStencil(); });
    renderer->addCommand(&_afterDrawStencil);

    _contentGroup.init(z);
    renderer->addCommand(&_contentGroup);
    renderer->pushGroup(&_contentGroup);
    sortAllChildren();
    for (Node* child : _children) child->visit(renderer, _modelViewTransform, flags);
    renderer->popGroup();

    _afterVisit.init(z, [this] { onAfterVisit(); });
    renderer->addCommand(&_afterVisit);

    renderer->popGroup();
    renderer->popMatrix(MatrixType::MODELVIEW);
}

void ClippingNode::visitStencil(Renderer* renderer, uint32_t flags) {
    if (_alphaThreshold < 1.0f && _alphaTestState) {
        // The commands keep the state they were queued with; the nodes get theirs back at once.
        ProgramSwap swap(_stencil.get(), _alphaTestState.get());
        _stencil->visit(renderer, _modelViewTransform, flags);
    } else {
        _stencil->visit(renderer, _modelViewTransform, flags);
    }
}

void ClippingNode::onBeforeVisit() {
    if (s_currentLayer + 1 >= kStencilBits) {
        ENGINE_LOG("more than %d nested clipping nodes; this one does not clip", kStencilBits);
        _layer = -1;
        // Draw the stencil nowhere; the children show unclipped within the outer clips.
        glGetBooleanv(GL_COLOR_WRITEMASK, _saved.colorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    _layer = ++s_currentLayer;
    SavedStencil& s = _saved;
    s.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.zFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.zPass);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);

    const GLuint bit = 1u << _layer;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    // This layer's bit starts as "outside the shape" everywhere (inside the scissor box, if any).
    glClearStencil(_inverted ? 0xff : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The stencil's pixels only mark the bit; nothing reaches the colour or depth buffer.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterDrawStencil() {
    if (_layer < 0) {
        glColorMask(_saved.colorMask[0], _saved.colorMask[1], _saved.colorMask[2], _saved.colorMask[3]);
        // Children show where every outer layer lets them; the stencil func of the outer layer
        // is still set.
        return;
    }
    glColorMask(_saved.colorMask[0], _saved.colorMask[1], _saved.colorMask[2], _saved.colorMask[3]);
    glDepthMask(_saved.depthMask);
    // Inside this layer's shape and inside every outer one.
    const GLuint bits = (1u << (_layer + 1)) - 1;
    glStencilFunc(GL_EQUAL, static_cast<GLint>(bits), bits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit() {
    if (_layer < 0) return;
    const SavedStencil& s = _saved;
    glStencilFunc(static_cast<GLenum>(s.func), s.ref, static_cast<GLuint>(s.valueMask));
    glStencilOp(static_cast<GLenum>(s.fail), static_cast<GLenum>(s.zFail), static_cast<GLenum>(s.zPass));
    glStencilMask(static_cast<GLuint>(s.writeMask));
    if (!s.enabled) glDisable(GL_STENCIL_TEST);
    s_currentLayer = _layer - 1;
    _layer = -1;
}

}  // namespace engine
