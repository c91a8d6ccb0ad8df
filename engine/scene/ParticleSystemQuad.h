#pragma once
// The particle system drawn as textured quads: every live particle is one quad of its size,
// turned by its spin and coloured by its colour (times the node's displayed colour and opacity),
// all drawn by one QuadCommand. The quads are rebuilt after each update. Main thread only.
#include <string>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/scene/ParticleSystem.h"

namespace engine {

class ParticleSystemQuad : public ParticleSystem {
public:
    // An emitter with room for 150 particles and no settings.
    static ParticleSystemQuad* create();
    // From a particle property list; null (logged) when it cannot be read.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    bool initWithTotalParticles(int numberOfParticles) override;
    void setTotalParticles(int totalParticles) override;

    // The quads of the live particles, in node space.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads.data(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateParticleQuads() override;
    void updateColor() override;

    std::vector<V3F_C4B_T2F_Quad> _quads;
    int _quadCount = 0;
    QuadCommand _command;
};

}  // namespace engine
