#pragma once
// Shows its children only inside (or, inverted, only outside) the shape of a stencil node.
// Main thread only.
//
// The stencil is drawn into the stencil buffer of the current target (the default framebuffer,
// or a render texture made with a depth-stencil buffer) with colour writes off, then the children
// are drawn where the stencil test passes. Each clipping node nested inside another takes the next
// stencil bit, up to 8 levels; the shape of an inner one is cut by every outer one.
//
// The shape: with an alpha threshold of 1 (the default) every pixel the stencil draws counts;
// below 1 the stencil is drawn with the alpha-test program, so only pixels whose alpha is above
// the threshold count (0: every pixel that is not fully transparent).
//
// The stencil is not a child: it is placed in the clipping node's space (a sprite at (0, 0) with
// its default anchor is centred on the node's position), runs with the node (onEnter, actions)
// and has the node as its parent for coordinate conversions. Without a stencil, or with an
// invisible one, a clipping node shows nothing; inverted, it shows all its children.
//
// The commands are members: a clipping node visited twice before the renderer renders draws only
// the second visit.
#include <GLES2/gl2.h>

#include "engine/renderer/RenderCommand.h"
#include "engine/scene/Node.h"

namespace engine {

class GLProgramState;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ClippingNode();
    ~ClippingNode() override;
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return _stencil.get(); }
    // Retained; null removes the stencil.
    virtual void setStencil(Node* stencil);
    bool hasContent() const { return !_children.empty(); }

    // 0..1.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold);
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

private:
    // Stencil state saved before this node's passes and put back after them.
    struct SavedStencil {
        GLboolean enabled = GL_FALSE;
        GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, zFail = 0, zPass = 0;
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        GLboolean depthMask = GL_TRUE;
    };

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();
    void visitStencil(Renderer* renderer, uint32_t flags);

    RefPtr<Node> _stencil;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    RefPtr<GLProgramState> _alphaTestState;  // created when a threshold below 1 is first used

    // Render time: the stencil bit this node uses while its passes run (-1 when it clips nothing).
    int _layer = -1;
    SavedStencil _saved;

    GroupCommand _group;          // everything below, in this order
    CustomCommand _beforeVisit;
    GroupCommand _stencilGroup;   // the stencil's commands
    CustomCommand _afterDrawStencil;
    GroupCommand _contentGroup;   // the children's commands
    CustomCommand _afterVisit;
};

}  // namespace engine
