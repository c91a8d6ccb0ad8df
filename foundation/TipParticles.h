#pragma once
// A tap hint made of particles: an empty toolkit sprite carrying a particle effect at its centre
// ("particles/taphint.plist" unless another file is given), shown at a world position at once or
// after a delay.
#include <string>

#include "toolkit/QXSprite.h"

class ParticleSystemQuadEx;

class TipParticles : public QXSprite {
public:
    static constexpr const char* kDefaultFile = "particles/taphint.plist";

    // Null when the particle file cannot be loaded.
    static TipParticles* create(const std::string& file = kDefaultFile);

    // Moves to the world position and shows the effect from its start, after the delay when above 0.
    void showAt(const engine::Vec2& worldPosition, float delay = 0);
    // Hides it and stops a pending show.
    void hideTip();

    ParticleSystemQuadEx* getParticles() const { return _particles; }

private:
    bool initWith(const std::string& file);
    void showNow();

    ParticleSystemQuadEx* _particles = nullptr;  // a child
};
