/*
 * Queues the blend equation change as render commands, so it takes effect when the renderer runs
 * its commands and not during the visit.
 */
#include "toolkit/QXSpriteBlendEquation.h"

#include "engine/base/Ref.h"
#include "engine/renderer/Renderer.h"

QXSpriteBlendEquation* QXSpriteBlendEquation::create(const std::string& file) {
    return engine::createObjectWith<QXSpriteBlendEquation>(
        [&](QXSpriteBlendEquation* s) { return s->initWithFile(file, true); });
}

QXSpriteBlendEquation* QXSpriteBlendEquation::createWithTexture(engine::Texture2D* texture) {
    if (!texture) return nullptr;
    return engine::createObjectWith<QXSpriteBlendEquation>(
        [&](QXSpriteBlendEquation* s) { return s->initWithTexture(texture); });
}

QXSpriteBlendEquation::QXSpriteBlendEquation() {
    // The command holds this and reads _blendEquation when it runs, so a setter called after the
    // visit still affects commands not yet run.
    _beforeVisitCommand.func = [this] { glBlendEquation(_blendEquation); };
    _afterVisitCommand.func = [] { glBlendEquation(GL_FUNC_ADD); };
}

void QXSpriteBlendEquation::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                                  uint32_t parentFlags) {
    // Add is what everything else draws with: no commands needed (and batching stays intact).
    if (!renderer || !_visible || _blendEquation == GL_FUNC_ADD) {
        QXSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The order matters: the equation is set, the sprite and its children queue their drawing,
    // then add is restored, without which later drawing would inherit this equation.
    _beforeVisitCommand.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCommand);
    QXSprite::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCommand);
}
