/*
 * Picks the spot for a particle effect: the touch rectangle's centre for a toolkit node when
 * asked, otherwise the helper's default.
 */
#include "bridge/ui/QXUtils.h"

#include "toolkit/QXBase.h"

engine::ParticleSystemQuad* QXUtils::playParticle(const char* file, engine::Node* node, bool atTouchRect) {
    QXBase* base = atTouchRect ? QXBase::convertToQXBase(node) : nullptr;
    if (!base) return QXUtilsHelpers::playParticle(file, node);
    return QXUtilsHelpers::playParticle(file, node, base->getTouchRectCentreInNode());
}
