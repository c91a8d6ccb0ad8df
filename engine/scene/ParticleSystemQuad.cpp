/*
 * Turns the live particles into coloured, textured quads on the CPU and submits them as one batch.
 * The base class calls updateParticleQuads after each update; it rewrites the front of _quads and
 * sets _quadCount, and draw submits just that many. The array is kept _totalParticles long, so
 * filling it needs no growth. A change of displayed colour also rebuilds the quads, because the
 * tint is baked into their vertices.
 */
#include "engine/scene/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace {

// Rounds to the nearest level: 0.5 gives 127.5 + 0.5 = 128. The clamp comes first because
// converting an out-of-range float to uint8_t is undefined.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createObject<ParticleSystemQuad>();
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createObjectWith<ParticleSystemQuad>([&](ParticleSystemQuad* s) { return s->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    return createObjectWith<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    return createObjectWith<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

ParticleSystemQuad::ParticleSystemQuad() = default;
ParticleSystemQuad::~ParticleSystemQuad() = default;

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    _quads.assign(static_cast<size_t>(numberOfParticles), V3F_C4B_T2F_Quad());
    _quadCount = 0;
    // A program state already set on the node survives a second initialisation.
    if (!getGLProgramState())
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    ParticleSystem::setTotalParticles(totalParticles);
    // Sized from the member, so the array follows the count the base class settled on. _quadCount
    // is cut too, or draw could submit quads past the end before the next update.
    _quads.resize(static_cast<size_t>(_totalParticles));
    _quadCount = std::min(_quadCount, _totalParticles);
}

void ParticleSystemQuad::updateColor() { updateParticleQuads(); }

void ParticleSystemQuad::updateParticleQuads() {
    // Reset before the early return, so a system without texture or particles draws nothing
    // instead of its old quads.
    _quadCount = 0;
    if (!_texture || _particleCount == 0) return;

    // Where each particle's emission origin lies in node space now (see the position types).
    Mat4 toNode;
    bool anchored = _positionType != PositionType::GROUPED;
    if (_positionType == PositionType::FREE) toNode = getWorldToNodeTransform();
    if (_positionType == PositionType::RELATIVE) toNode = getParentToNodeTransform();

    const bool premultiply = _texture->hasPremultipliedAlpha();
    const float opacity = static_cast<float>(_displayedOpacity) / 255.0f;
    const float tintR = _displayedColor.r / 255.0f, tintG = _displayedColor.g / 255.0f,
                tintB = _displayedColor.b / 255.0f;

    for (int i = 0; i < _particleCount; ++i) {
        const Particle& p = _particles[static_cast<size_t>(i)];
        // Only the origin goes through toNode; the offset is added in node units. If an unscaled,
        // unrotated node moved 30 right since emission, a FREE origin comes out 30 further left,
        // cancelling the move.
        Vec2 pos = anchored ? toNode.transformPoint(p.startPos) + p.pos : p.pos;

        float a = std::clamp(p.color.a, 0.0f, 1.0f) * opacity;
        float r = p.color.r * tintR, g = p.color.g * tintG, b = p.color.b * tintB;
        if (premultiply) {
            // Multiplying before toByte clamps lets a colour above 1 keep its excess: 1.5 at alpha
            // 0.5 gives 0.75, not 0.5.
            r *= a;
            g *= a;
            b *= a;
        }
        Color4B c(toByte(r), toByte(g), toByte(b), toByte(a));

        V3F_C4B_T2F_Quad& q = _quads[static_cast<size_t>(_quadCount++)];
        const float half = p.size / 2;
        if (p.rotation != 0) {
            // Spin is clockwise in degrees.
            const float rad = -degreesToRadians(p.rotation);
            // A spin of 90 gives cr = 0 and sr = -1, so at size 10 the top-left corner (-5, 5)
            // lands at (5, 5), a clockwise quarter turn.
            const float cr = std::cos(rad), sr = std::sin(rad);
            auto corner = [&](float x, float y) { return Vec3(x * cr - y * sr + pos.x, x * sr + y * cr + pos.y, 0); };
            q.bl.vertices = corner(-half, -half);
            q.br.vertices = corner(half, -half);
            q.tl.vertices = corner(-half, half);
            q.tr.vertices = corner(half, half);
        } else {
            q.bl.vertices = Vec3(pos.x - half, pos.y - half, 0);
            q.br.vertices = Vec3(pos.x + half, pos.y - half, 0);
            q.tl.vertices = Vec3(pos.x - half, pos.y + half, 0);
            q.tr.vertices = Vec3(pos.x + half, pos.y + half, 0);
        }
        q.tl.texCoords = Tex2F(0, 0);
        q.bl.texCoords = Tex2F(0, 1);
        q.tr.texCoords = Tex2F(1, 0);
        q.br.texCoords = Tex2F(1, 1);
        q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = c;
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (_quadCount == 0 || !_texture) return;
    _command.init(_globalZOrder, _texture.get(), getGLProgramState(), effectiveBlendFunc(), _quads.data(),
                  static_cast<size_t>(_quadCount), transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
