/*
 * Shows and hides a particle effect held as a child of the sprite. A delayed show is a tagged
 * action on the sprite itself, so both a new showAt and hideTip can cancel it by its tag before it
 * fires.
 */
#include "foundation/TipParticles.h"

#include "engine/actions/Actions.h"
#include "foundation/ParticleSystemQuadEx.h"

namespace {
constexpr int kShowTag = 9989;
}

TipParticles* TipParticles::create(const std::string& file) {
    return engine::createObjectWith<TipParticles>([&](TipParticles* tip) { return tip->initWith(file); });
}

bool TipParticles::initWith(const std::string& file) {
    if (!QXSprite::init()) return false;
    _particles = ParticleSystemQuadEx::create(file, false);
    if (!_particles) return false;
    _particles->setPosition(engine::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    addChild(_particles);
    setVisible(false);
    return true;
}

void TipParticles::showNow() {
    setVisible(true);
    _particles->resetSystem();
}

void TipParticles::showAt(const engine::Vec2& worldPosition, float delay) {
    // Without this, an earlier delayed show would still fire and restart the effect.
    stopActionByTag(kShowTag);
    setPositionWorld(worldPosition);
    if (delay <= 0) {
        showNow();
        return;
    }
    // Hides an effect left from an earlier show, which would otherwise appear at the new position
    // during the delay.
    setVisible(false);
    auto* show = engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this] { showNow(); }));
    show->setTag(kShowTag);
    runAction(show);
}

void TipParticles::hideTip() {
    stopActionByTag(kShowTag);
    setVisible(false);
    _particles->stopSystem();
}
