#pragma once
// A particle emitter: the simulation and the settings of the usual particle property list (the
// format particle editors write). Drawing is ParticleSystemQuad's. Main thread only.
//
// Emitters: GRAVITY (particles leave at an angle and speed and are pulled by gravity, radial and
// tangential acceleration) and RADIUS (particles circle the source while their radius goes from
// a start to an end value). Every setting has a variance: the value used for one particle is
// value + variance x r, with r uniform in [-1, 1) from engine::Random, so a seeded run repeats.
//
// Time: the system runs from its scheduler update (scheduled while it is running). While active
// it emits emissionRate particles a second up to totalParticles alive at once; after duration
// seconds (DURATION_INFINITY: never) it stops emitting, and the particles alive live out their
// lives. With auto-remove on, a stopped system whose last particle died removes itself from its
// parent (with cleanup).
//
// Position types: FREE particles stay where they were emitted in the world when the system or
// its parents move; RELATIVE particles stay in the parent's space (they follow the parent, not
// the emitter); GROUPED particles move with the emitter.
//
// Colours are straight-alpha Color4F. The texture's blend function is the file's (or set); with
// a premultiplied texture the vertex colours are premultiplied and a GL_SRC_ALPHA source factor
// is drawn as GL_ONE, which gives the look the file was made for.
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Image;
class Texture2D;

struct Particle {
    Vec2 pos;       // from the emission origin, node units
    Vec2 startPos;  // the emission origin (world for FREE, parent space for RELATIVE)
    Color4F color;
    Color4F deltaColor;
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;
    float deltaRotation = 0;
    float timeToLive = 0;
    // gravity emitter
    Vec2 dir;
    float radialAccel = 0;
    float tangentialAccel = 0;
    // radius emitter
    float angle = 0;
    float degreesPerSecond = 0;  // radians a second, despite the name the files use
    float radius = 0;
    float deltaRadius = 0;
};

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };

    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;
    // Files asking for more particles than this are refused.
    static constexpr int kMaxParticles = 16383;

    ParticleSystem();
    ~ParticleSystem() override;

    // From a property list found through FileUtils; false (logged) when it is missing or holds
    // no particle settings. The texture is looked up beside the file, then by its name, then
    // decoded from the embedded image data.
    virtual bool initWithFile(const std::string& plistFile);
    // dirname: the folder texture names are relative to ("" or ending in '/').
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");
    virtual bool initWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(150); }
    // The picture a file embeds: base64 text (or bytes a <data> element already decoded), usually
    // gzip- or zlib-compressed, of a PNG or JPEG. Null, logged under name, when it does not decode.
    static RefPtr<Image> decodeEmbeddedImage(const std::string& data, const std::string& name);

    // ---- running
    // Starts again from the beginning: emitting, elapsed time 0, every live particle gone at the
    // next update.
    void resetSystem();
    // Stops emitting; the live particles finish their lives.
    void stopSystem();
    bool isActive() const { return _isActive; }
    bool isFull() const { return _particleCount >= _totalParticles; }
    int getParticleCount() const { return _particleCount; }
    float getElapsed() const { return _elapsed; }
    void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    const std::vector<Particle>& getParticles() const { return _particles; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // ---- settings
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    int getTotalParticles() const { return _totalParticles; }
    virtual void setTotalParticles(int totalParticles);
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }

    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& p) { _sourcePosition = p; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float degrees) { _angle = degrees; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }

    float getStartSize() const { return _startSize; }
    void setStartSize(float s) { _startSize = s; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float s) { _endSize = s; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    // Degrees, clockwise.
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float s) { _startSpin = s; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float s) { _endSpin = s; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }

    // Gravity emitter.
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& g) { _gravity = g; }
    float getSpeed() const { return _speed; }
    void setSpeed(float s) { _speed = s; }
    float getSpeedVar() const { return _speedVar; }
    void setSpeedVar(float v) { _speedVar = v; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccel(float a) { _radialAccel = a; }
    float getRadialAccelVar() const { return _radialAccelVar; }
    void setRadialAccelVar(float v) { _radialAccelVar = v; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccel(float a) { _tangentialAccel = a; }
    float getTangentialAccelVar() const { return _tangentialAccelVar; }
    void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    bool getRotationIsDir() const { return _rotationIsDir; }
    void setRotationIsDir(bool on) { _rotationIsDir = on; }

    // Radius emitter.
    float getStartRadius() const { return _startRadius; }
    void setStartRadius(float r) { _startRadius = r; }
    float getStartRadiusVar() const { return _startRadiusVar; }
    void setStartRadiusVar(float v) { _startRadiusVar = v; }
    float getEndRadius() const { return _endRadius; }
    void setEndRadius(float r) { _endRadius = r; }
    float getEndRadiusVar() const { return _endRadiusVar; }
    void setEndRadiusVar(float v) { _endRadiusVar = v; }
    // Degrees a second.
    float getRotatePerSecond() const { return _rotatePerSecond; }
    void setRotatePerSecond(float d) { _rotatePerSecond = d; }
    float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

    // ---- picture
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // The file the system was made from ("" when none).
    const std::string& getPlistFile() const { return _plistFile; }

protected:
    bool addParticle();
    void initParticle(Particle& p);
    // The emission origin now, in the space of the position type.
    Vec2 currentEmissionOrigin() const;
    // Called after every update; ParticleSystemQuad fills its quads here.
    virtual void updateParticleQuads() {}
    // The blend function drawn with for the current texture.
    BlendFunc effectiveBlendFunc() const;

    std::vector<Particle> _particles;  // the first _particleCount are alive
    int _particleCount = 0;
    int _totalParticles = 0;
    float _emitCounter = 0;
    float _elapsed = 0;
    bool _isActive = true;
    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;

    Mode _emitterMode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    float _duration = DURATION_INFINITY;
    float _emissionRate = 0;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    Color4F _startColor, _startColorVar, _endColor, _endColorVar;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0;
    float _tangentialAccel = 0, _tangentialAccelVar = 0;
    bool _rotationIsDir = false;
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
