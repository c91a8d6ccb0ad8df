/*
 * Simulates a particle emitter whose settings come from a property list or a dictionary.
 * Initialisation sizes a particle array once, and the live particles fill its front, from slot 0
 * up to _particleCount, so emitting and dropping particles needs no allocation. Each update emits
 * what is due through addParticle and initParticle, then moves or drops the live particles, and
 * then calls updateParticleQuads on the result. Stopping ends emission only: particles already
 * alive run out their lives, and a stopped, empty system can then remove itself from its parent.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Base64Inflate.h"

namespace engine {
namespace {

// Embedded pictures larger than this are refused rather than inflated.
constexpr size_t kMaxEmbeddedImageBytes = 16u << 20;

// A missing key, a null and a value that is not finite all give the fallback, so NaN and infinity
// never reach the settings.
float number(const ValueMap& map, const char* key, float fallback = 0) {
    auto it = map.find(key);
    if (it == map.end() || it->second.isNull()) return fallback;
    float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

// A whole-number setting; a value beyond int's range is no valid setting and counts as fallback.
int integer(const ValueMap& map, const char* key, int fallback = 0) {
    float v = number(map, key, static_cast<float>(fallback));
    // The upper bound is strict because float cannot hold 2147483647 exactly, and converting
    // 2147483648 to int would be undefined.
    return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int>(v) : fallback;
}

// A key holding null counts as present here, although number() then returns its fallback.
bool hasKey(const ValueMap& map, const char* key) { return map.count(key) != 0; }

std::string text(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// Builds the four keys from the prefix, so "startColor" reads "startColorRed" and so on. A missing
// channel is 0, alpha included, which makes a colour without an alpha key fully transparent.
Color4F color(const ValueMap& map, const char* prefix) {
    std::string p(prefix);
    return Color4F(number(map, (p + "Red").c_str()), number(map, (p + "Green").c_str()),
                   number(map, (p + "Blue").c_str()), number(map, (p + "Alpha").c_str()));
}

bool isBlendFactor(int v) {
    switch (v) {
        case GL_ZERO: case GL_ONE: case GL_SRC_COLOR: case GL_ONE_MINUS_SRC_COLOR: case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA: case GL_ONE_MINUS_DST_ALPHA: case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR: case GL_SRC_ALPHA_SATURATE: case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR: case GL_CONSTANT_ALPHA: case GL_ONE_MINUS_CONSTANT_ALPHA:
            return true;
        default:
            return false;
    }
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// value + variance x r for each channel, kept in [0, 1].
Color4F randomColor(const Color4F& value, const Color4F& variance) {
    // Each channel draws its own random number, so a variance can shift the hue as well as the
    // brightness. A value of 0.9 with variance 0.3 can reach 1.2 and is then cut to 1.
    return Color4F(clamp01(value.r + variance.r * rand_minus1_1()), clamp01(value.g + variance.g * rand_minus1_1()),
                   clamp01(value.b + variance.b * rand_minus1_1()), clamp01(value.a + variance.a * rand_minus1_1()));
}

bool startsWithPng(const std::string& s) { return s.size() >= 8 && s.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

Texture2D* embeddedTexture(const std::string& data, const std::string& key) {
    RefPtr<Image> image = ParticleSystem::decodeEmbeddedImage(data, key);
    return image ? TextureCache::getInstance()->addImage(image.get(), key) : nullptr;
}

}  // namespace

// Accepts compressed bytes, a bare PNG, or base64 text that wraps picture data, compressed or not.
// The raw forms are tested first, since binary data is not base64 text. Returns null after logging
// when a step fails.
RefPtr<Image> ParticleSystem::decodeEmbeddedImage(const std::string& data, const std::string& name) {
    std::vector<uint8_t> bytes;
    auto raw = reinterpret_cast<const uint8_t*>(data.data());
    if (codec::looksCompressed(raw, data.size()) || startsWithPng(data)) {
        bytes.assign(raw, raw + data.size());
    } else if (!codec::base64Decode(data, bytes)) {
        ENGINE_LOG("embedded picture of %s is not base64", name.c_str());
        return nullptr;
    }
    if (codec::looksCompressed(bytes.data(), bytes.size())) {
        std::vector<uint8_t> inflated;
        // The size limit keeps a small compressed block from expanding without bound in memory.
        if (!codec::inflate(bytes.data(), bytes.size(), kMaxEmbeddedImageBytes, inflated)) {
            ENGINE_LOG("embedded picture of %s does not inflate", name.c_str());
            return nullptr;
        }
        bytes.swap(inflated);
    }
    auto* image = new Image();
    RefPtr<Image> held(image);
    // Drops the creation reference, leaving held as the only owner, so a failed decode below frees
    // the image on return.
    image->release();
    if (image->initWithImageData(bytes.data(), bytes.size())) return held;
    ENGINE_LOG("embedded picture of %s cannot be decoded", name.c_str());
    return nullptr;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

// ------------------------------------------------------------------------------------- set-up

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init()) return false;
    // A count out of range is refused before the array is allocated; setTotalParticles clamps
    // instead.
    if (numberOfParticles < 0 || numberOfParticles > kMaxParticles) {
        ENGINE_LOG("refused: %d particles", numberOfParticles);
        return false;
    }
    _totalParticles = numberOfParticles;
    _particles.assign(static_cast<size_t>(numberOfParticles), Particle());
    _particleCount = 0;
    _emitCounter = 0;
    _elapsed = 0;
    _isActive = true;
    // These defaults must be set before initWithDictionary reads its settings, because it calls
    // this method first and then overwrites them.
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (full.empty()) {
        ENGINE_LOG("particle file %s not found", plistFile.c_str());
        return false;
    }
    ValueMap dict = PropertyList::valueMapFromFile(full);
    if (dict.empty()) {
        ENGINE_LOG("particle file %s holds no settings", plistFile.c_str());
        return false;
    }
    // Stored before the dictionary is read, since an embedded picture without a file name uses
    // this path as its texture cache key.
    _plistFile = full;
    return initWithDictionary(dict, FileUtils::folderOf(full));
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dirname) {
    if (!hasKey(d, "maxParticles")) {
        ENGINE_LOG("particle settings without maxParticles");
        return false;
    }
    float maxParticles = number(d, "maxParticles");
    // The range is checked while the value is still a float, so the cast below cannot overflow. A
    // fraction is cut off: 50.7 gives 50 particles.
    if (!(maxParticles >= 0) || maxParticles > kMaxParticles) {
        ENGINE_LOG("refused: %g particles", maxParticles);
        return false;
    }
    if (!initWithTotalParticles(static_cast<int>(maxParticles))) return false;

    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    _duration = number(d, "duration", DURATION_INFINITY);
    // Any negative duration means endless emission, as does a missing one.
    if (_duration < 0) _duration = DURATION_INFINITY;

    int src = integer(d, "blendFuncSource", -1);
    int dst = integer(d, "blendFuncDestination", -1);
    // Both factors must be valid or neither is used. The fallback of -1 matches no factor, so a
    // missing key leaves the choice to the end of this method, when the texture is known.
    bool blendGiven = isBlendFactor(src) && isBlendFactor(dst);
    if (blendGiven) _blendFunc = {static_cast<GLenum>(src), static_cast<GLenum>(dst)};

    _startColor = color(d, "startColor");
    _startColorVar = color(d, "startColorVariance");
    _endColor = color(d, "finishColor");
    _endColorVar = color(d, "finishColorVariance");

    _startSize = number(d, "startParticleSize");
    _startSizeVar = number(d, "startParticleSizeVariance");
    _endSize = number(d, "finishParticleSize");
    _endSizeVar = number(d, "finishParticleSizeVariance");

    _sourcePosition = Vec2(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));

    _startSpin = number(d, "rotationStart");
    _startSpinVar = number(d, "rotationStartVariance");
    _endSpin = number(d, "rotationEnd");
    _endSpinVar = number(d, "rotationEndVariance");

    // Only 1 selects radius mode; any other value, or none, means gravity mode. The position type
    // falls back to FREE in the same way.
    _emitterMode = integer(d, "emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
    int positionType = integer(d, "positionType");
    _positionType = positionType == 1 ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;

    _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    _speed = number(d, "speed");
    _speedVar = number(d, "speedVariance");
    _radialAccel = number(d, "radialAcceleration");
    _radialAccelVar = number(d, "radialAccelVariance");
    _tangentialAccel = number(d, "tangentialAcceleration");
    _tangentialAccelVar = number(d, "tangentialAccelVariance");
    _rotationIsDir = number(d, "rotationIsDir") != 0;

    // Radius mode runs from maxRadius at birth to minRadius at death, so the larger setting is the
    // start.
    _startRadius = number(d, "maxRadius");
    _startRadiusVar = number(d, "maxRadiusVariance");
    _endRadius = number(d, "minRadius");
    _endRadiusVar = number(d, "minRadiusVariance");
    _rotatePerSecond = number(d, "rotatePerSecond");
    _rotatePerSecondVar = number(d, "rotatePerSecondVariance");

    _life = number(d, "particleLifespan");
    _lifeVar = number(d, "particleLifespanVariance");
    // Without a rate of its own a system keeps its maximum alive.
    _emissionRate = hasKey(d, "emissionRate") ? number(d, "emissionRate")
                    : _life > 0                ? static_cast<float>(_totalParticles) / _life
                                               : 0.0f;
    // A rate of 0 switches emission off in update. For the derived rate, 100 particles living 2
    // seconds give 50 per second.
    _emissionRate = std::max(0.0f, _emissionRate);

    std::string textureName = text(d, "textureFileName");
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        FileUtils* files = FileUtils::getInstance();
        // The folder and the name are joined as they stand, so dirname has to end with its
        // separator. An absolute name skips this step.
        std::string beside = (!dirname.empty() && !files->isAbsolutePath(textureName)) ? dirname + textureName : "";
        if (!beside.empty() && files->isFileExist(beside))
            texture = TextureCache::getInstance()->addImage(beside);
        else if (files->isFileExist(textureName))
            texture = TextureCache::getInstance()->addImage(textureName);
        // The cache is asked by plain name when no file gave a texture, and the embedded data is
        // the last resort. That data is decoded only if nothing was found before it.
        if (!texture) texture = TextureCache::getInstance()->getTextureForKey(textureName);
    }
    if (!texture) {
        std::string data = text(d, "textureImageData");
        if (!data.empty()) texture = embeddedTexture(data, textureName.empty() ? _plistFile : textureName);
    }
    if (texture) {
        setTexture(texture);
    } else if (!textureName.empty() || hasKey(d, "textureImageData")) {
        // A missing picture does not fail the initialisation; the system still runs.
        ENGINE_LOG("particle picture %s unavailable: the particles are not drawn", textureName.c_str());
    }
    // Without a valid pair in the settings, the blend follows how the texture stores its alpha.
    // This has to come after the texture has been set.
    if (!blendGiven)
        _blendFunc = (!_texture || _texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                      : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    return true;
}

void ParticleSystem::setTotalParticles(int totalParticles) {
    totalParticles = std::clamp(totalParticles, 0, kMaxParticles);
    _totalParticles = totalParticles;
    _particles.resize(static_cast<size_t>(totalParticles));
    // Live particles beyond the new size are dropped: with 80 alive, a limit of 50 leaves 50. The
    // count must never exceed the array, because update indexes by it.
    _particleCount = std::min(_particleCount, totalParticles);
}

void ParticleSystem::setTexture(Texture2D* texture) {
    _texture.reset(texture);
}

BlendFunc ParticleSystem::effectiveBlendFunc() const {
    BlendFunc blend = _blendFunc;
    // Premultiplied colours already contain their alpha, so GL_SRC_ALPHA would apply it twice:
    // white at alpha 0.5 is stored as 0.5 and would be drawn as 0.25. Only the returned copy
    // changes, so _blendFunc still suits a later texture that is not premultiplied.
    if (_texture && _texture->hasPremultipliedAlpha() && blend.src == GL_SRC_ALPHA) blend.src = GL_ONE;
    return blend;
}

// ------------------------------------------------------------------------------------- running

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Updates run only between entering and leaving the stage. Actions have already moved the
    // nodes by then, so new particles take this frame's emission origin.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0;
    _emitCounter = 0;
    // Live particles are only marked as expired here; the next update drops them, and until then
    // they still count as alive.
    for (int i = 0; i < _particleCount; ++i) _particles[static_cast<size_t>(i)].timeToLive = 0;
}

void ParticleSystem::stopSystem() {
    _isActive = false;
    // Marks the whole duration as used up. Live particles are left alone, and resetSystem sets the
    // clock back to 0.
    _elapsed = _duration;
    _emitCounter = 0;
}

// Gives the emitter's origin in world space for FREE and in the parent's space for RELATIVE, while
// GROUPED gets zero. Each particle records it once, at birth.
Vec2 ParticleSystem::currentEmissionOrigin() const {
    switch (_positionType) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return getNodeToParentTransform().transformPoint(Vec2::ZERO);
        case PositionType::GROUPED:
            break;
    }
    return Vec2::ZERO;
}

bool ParticleSystem::addParticle() {
    if (isFull()) return false;
    // The slot just past the live ones is the first free one. It may hold an old particle, so
    // initParticle has to overwrite whatever update reads in the current mode.
    initParticle(_particles[static_cast<size_t>(_particleCount)]);
    ++_particleCount;
    return true;
}

void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.0f, _life + _lifeVar * rand_minus1_1());
    p.pos = Vec2(_sourcePosition.x + _posVar.x * rand_minus1_1(), _sourcePosition.y + _posVar.y * rand_minus1_1());

    Color4F start = randomColor(_startColor, _startColorVar);
    Color4F end = randomColor(_endColor, _endColorVar);
    p.color = start;
    // A particle born dead (life 0) changes nothing before it goes.
    const float invLife = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    // The deltas are rates per second: red going from 1 to 0 over a life of 2 seconds changes by
    // -0.5 per second.
    p.deltaColor = Color4F((end.r - start.r) * invLife, (end.g - start.g) * invLife, (end.b - start.b) * invLife,
                           (end.a - start.a) * invLife);

    float startSize = std::max(0.0f, _startSize + _startSizeVar * rand_minus1_1());
    p.size = startSize;
    // The marker is compared with the configured value, before any variance, and makes the
    // particle keep its start size for life.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, _endSize + _endSizeVar * rand_minus1_1());
        p.deltaSize = (endSize - startSize) * invLife;
    }

    float startSpin = _startSpin + _startSpinVar * rand_minus1_1();
    float endSpin = _endSpin + _endSpinVar * rand_minus1_1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * invLife;

    p.startPos = currentEmissionOrigin();

    // In gravity mode this is the direction of launch; in radius mode it is the starting angle
    // around the centre.
    const float a = degreesToRadians(_angle + _angleVar * rand_minus1_1());
    if (_emitterMode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * rand_minus1_1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * rand_minus1_1();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * rand_minus1_1();
        // Vector angles run counterclockwise and node rotation clockwise, hence the minus sign.
        // This replaces the start spin and is set only at birth, so the particle does not turn as
        // its path bends.
        if (_rotationIsDir) p.rotation = -radiansToDegrees(p.dir.getAngle());
    } else {
        float startRadius = _startRadius + _startRadiusVar * rand_minus1_1();
        float endRadius = _endRadius + _endRadiusVar * rand_minus1_1();
        p.radius = startRadius;
        p.deltaRadius = _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) * invLife;
        p.angle = a;
        // Holds radians per second despite its name, since update adds it to an angle in radians.
        p.degreesPerSecond = degreesToRadians(_rotatePerSecond + _rotatePerSecondVar * rand_minus1_1());
    }
}

void ParticleSystem::update(float dt) {
    if (_isActive && _emissionRate > 0) {
        const float rate = 1.0f / _emissionRate;
        // The counter stands still while the system is full, so that time is not paid out later as
        // a burst.
        if (_particleCount < _totalParticles) _emitCounter += dt;
        // The remainder carries over to the next frame. At 20 particles per second each one costs
        // 0.05 s, so a counter of 0.12 emits two and keeps 0.02.
        while (_particleCount < _totalParticles && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // Emission ends here, but the loop below still moves the particles that are alive,
        // including those born in this call.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    int i = 0;
    while (i < _particleCount) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            if (_emitterMode == Mode::GRAVITY) {
                Vec2 radial;
                // A particle exactly at the centre has no outward direction, so radial keeps its
                // default value.
                if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos.getNormalized();
                // The radial direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
                Vec2 tangential(-radial.y, radial.x);
                Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
                // Velocity changes before position, so this frame's acceleration already counts in
                // the move. From rest, with gravity -100 and dt 0.1, the speed becomes -10 and the
                // particle moves by -1.
                p.dir += accel * dt;
                p.pos += p.dir * dt;
            } else {
                p.angle += p.degreesPerSecond * dt;
                p.radius += p.deltaRadius * dt;
                // Radius mode rebuilds the position from angle and radius, replacing the one set
                // at birth. The signs place it opposite the angle: angle 0 with radius 50 gives
                // (-50, 0).
                p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
            }
            p.color.r += p.deltaColor.r * dt;
            p.color.g += p.deltaColor.g * dt;
            p.color.b += p.deltaColor.b * dt;
            p.color.a += p.deltaColor.a * dt;
            p.size = std::max(0.0f, p.size + p.deltaSize * dt);
            p.rotation += p.deltaRotation * dt;
            ++i;
        } else {
            // The last live particle takes the dead one's place.
            --_particleCount;
            // The index stays put so that the particle moved in is also updated this frame. If
            // slot 1 of 5 dies, slot 4 is copied into it, the count drops to 4 and slot 1 is
            // handled again.
            if (i != _particleCount) p = _particles[static_cast<size_t>(_particleCount)];
        }
    }

    // Called after the dead are gone, when the front of the array holds live particles only.
    updateParticleQuads();

    // Being empty is not enough, because an active system may still emit; it must have stopped as
    // well.
    if (_particleCount == 0 && !_isActive && _isAutoRemoveOnFinish && _parent) {
        unscheduleUpdate();
        // The parent may hold the last reference: keep the system alive until the frame ends,
        // as the scheduler and whoever created it may still look at it.
        retain();
        autorelease();
        // Removal comes last, so no member is used after the node has left its parent.
        _parent->removeChild(this, true);
    }
}

}  // namespace engine
