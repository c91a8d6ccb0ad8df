/*
 * Ties the hue program to a sprite and writes its uniforms. Initialising with a texture runs
 * addShader, which takes the program from the static cache or builds it; useProgram then sets the
 * state, looks up the uniform locations and uploads the values. Later changes of hue, colour or
 * opacity only repeat the upload.
 */
#include "foundation/SpriteWithHue.h"

#include <cmath>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"

std::map<std::string, engine::RefPtr<engine::GLProgram>> SpriteWithHue::s_glProgramHueCache;

SpriteWithHue* SpriteWithHue::create(const std::string& file) {
    return engine::createObjectWith<SpriteWithHue>([&](SpriteWithHue* s) { return s->initWithFile(file); });
}

SpriteWithHue* SpriteWithHue::createWithTexture(engine::Texture2D* texture, float hue) {
    if (!texture) return nullptr;
    return engine::createObjectWith<SpriteWithHue>([&](SpriteWithHue* s) {
        // Set before the initialiser, which ends by uploading the matrix built from _hue.
        s->_hue = hue;
        const engine::Size size = texture->getContentSize();
        return s->initWithTexture(texture, engine::Rect(0, 0, size.width, size.height), false);
    });
}

bool SpriteWithHue::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!QXPenSprite::initWithTexture(texture, rect, rotated)) return false;
    return addShader("hue") != nullptr;
}

// The key names only the cache entry: whatever the key, the same two shader files are built. A
// failed build is not cached, so the next call tries again.
engine::GLProgram* SpriteWithHue::addShader(const std::string& key) {
    engine::GLProgram* program = nullptr;
    auto it = s_glProgramHueCache.find(key);
    if (it != s_glProgramHueCache.end()) {
        program = it->second.get();
    } else {
        program = engine::GLProgram::createWithFilenames(kVertexShaderFile, kFragmentShaderFile);
        if (!program) return nullptr;  // the engine logged why
        s_glProgramHueCache[key] = program;
    }
    useProgram(program);
    return program;
}

// The program bypasses the cache, so this sprite does not share its uniforms with the sprites of
// the cached one.
void SpriteWithHue::initShader() {
    engine::GLProgram* program = engine::GLProgram::createWithFilenames(kVertexShaderFile, kFragmentShaderFile);
    if (program) useProgram(program);
}

void SpriteWithHue::useProgram(engine::GLProgram* program) {
    // One shared state per program: stamps of one texture and blend batch together.
    setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgram(program));
    // Has to come before updateColor: updateColorMatrix uploads nothing while the hue location is
    // negative.
    getUniformLocations();
    updateColor();
}

engine::GLProgram* SpriteWithHue::program() const {
    engine::GLProgramState* state = getGLProgramState();
    return state ? state->getGLProgram() : nullptr;
}

void SpriteWithHue::getUniformLocations() {
    engine::GLProgram* p = program();
    _hueLocation = p ? p->getUniformLocation("u_hue") : -1;
    _alphaLocation = p ? p->getUniformLocation("u_alpha") : -1;
}

float SpriteWithHue::alpha() const { return static_cast<float>(getDisplayedOpacity()) / 255.0f; }

void SpriteWithHue::setHue(float radians) {
    _hue = radians;
    updateColorMatrix();
}

// Both uniforms depend on the displayed opacity, so both are written again after the base class
// has done its part.
void SpriteWithHue::updateColor() {
    QXPenSprite::updateColor();
    updateColorMatrix();
    updateAlpha();
}

void SpriteWithHue::updateColorMatrix() {
    engine::GLProgram* p = program();
    if (!p || _hueLocation < 0) return;
    std::array<float, 9> m = hueMatrix(_hue);
    const float a = alpha();  // the texture is premultiplied, so the colour carries the opacity
    for (float& v : m) v *= a;
    p->setUniformLocationWithMatrix3fv(_hueLocation, m.data(), 1);
}

void SpriteWithHue::updateAlpha() {
    engine::GLProgram* p = program();
    if (p) p->setUniformLocationWith1f(_alphaLocation, alpha());
}

std::array<float, 9> SpriteWithHue::hueMatrix(float h) {
    // The rotation about the grey axis in closed form: the product of turning the grey axis onto
    // Z (about X by 45 degrees, then about Y), turning about Z by h, and turning back.
    const float c = std::cos(h);
    const float s = std::sin(h);
    const float a = (1.0f - c) / 3.0f;
    const float b = s / std::sqrt(3.0f);
    // Each row and column sums to c + 3a = 1, so greys stay as they are. At h = 0 this is the
    // identity; at 120 degrees c = -0.5 and a = b = 0.5, the columns are (0, 1, 0), (0, 0, 1), (1,
    // 0, 0), and red turns to green, green to blue, blue to red.
    return {c + a, a + b, a - b,  //
            a - b, c + a, a + b,  //
            a + b, a - b, c + a};
}
