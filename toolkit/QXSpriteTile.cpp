/*
 * Loads a picture and makes its texture repeat and filter linearly.
 */
#include "toolkit/QXSpriteTile.h"

#include <GLES2/gl2.h>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

QXSpriteTile* QXSpriteTile::create(const std::string& file, const engine::Rect& rect) {
    return engine::createObjectWith<QXSpriteTile>([&](QXSpriteTile* sprite) {
        if (!sprite->initWithFile(file, rect, true) || !sprite->getTexture()) return false;
        engine::Texture2D::TexParams params;
        params.minFilter = GL_LINEAR;
        params.magFilter = GL_LINEAR;
        params.wrapS = GL_REPEAT;
        params.wrapT = GL_REPEAT;
        // The parameters are set on the texture, not the sprite, so they also apply to anything
        // else drawn from that texture.
        sprite->getTexture()->setTexParameters(params);
        return true;
    });
}
