#pragma once
// A toolkit sprite drawn with a chosen GL blend equation: add (the default), subtract (source
// minus destination) or reverse subtract (destination minus source). Its drawing (children
// included) is wrapped in two render commands that set the equation before and put add back
// after. Base of the effect sprites. Main thread only.
#include <GLES2/gl2.h>

#include "engine/renderer/RenderCommand.h"
#include "toolkit/QXSprite.h"

class QXSpriteBlendEquation : public QXSprite {
public:
    // Null when the picture cannot be loaded.
    static QXSpriteBlendEquation* create(const std::string& file);
    static QXSpriteBlendEquation* createWithTexture(engine::Texture2D* texture);

    QXSpriteBlendEquation();

    void setBlendGlFuncAdd() { _blendEquation = GL_FUNC_ADD; }
    void setBlendGlFuncSubtract() { _blendEquation = GL_FUNC_SUBTRACT; }
    void setBlendGlFuncReverseSutract() { _blendEquation = GL_FUNC_REVERSE_SUBTRACT; }
    GLenum getBlendEquation() const { return _blendEquation; }

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    GLenum _blendEquation = GL_FUNC_ADD;
    engine::CustomCommand _beforeVisitCommand;
    engine::CustomCommand _afterVisitCommand;
};
