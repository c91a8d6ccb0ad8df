/*
 * Keeps one linked program per name and gives each effect sprite its own parameter state on top of
 * it. Initialising a sprite fetches its program through getProgram, creates or reuses the state,
 * then runs the hooks. Each draw writes the mask and the effect's parameters into that state
 * before the base class draws. The grey program is borrowed from the engine's cache but stored in
 * the same map as the others.
 */
#include "toolkit/QXSpriteShader.h"

#include <string>
#include <unordered_map>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"

namespace {

std::unordered_map<std::string, engine::GLProgram*>& programCache() {
    // The map is allocated once and never deleted, so no destructor runs on it at exit.
    static std::unordered_map<std::string, engine::GLProgram*>* cache = [] {
        auto* map = new std::unordered_map<std::string, engine::GLProgram*>(10);
        map->max_load_factor(1.0f);
        return map;
    }();
    return *cache;
}

}  // namespace

// The engine's grey program text: one grey look for toolkit nodes and nine-slice sprites alike.
const char* const QXSpriteShaderGray::kFragmentSource = engine::GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_GRAY;

// The name alone is the key: when it is already cached, fragmentSource is ignored, so two
// different sources must not share a name.
engine::GLProgram* QXSpriteShader::addShader(const char* name, const char* fragmentSource) {
    if (!name) return nullptr;
    auto& cache = programCache();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    engine::GLProgram* program = engine::GLProgram::createWithFragmentSource(fragmentSource);
    if (!program) return nullptr;
    // The map stores raw pointers, so this retain is what keeps the program alive.
    program->retain();
    cache.emplace(name, program);
    return program;
}

engine::GLProgram* QXSpriteShader::getShader(const char* name) {
    if (!name) return nullptr;
    auto& cache = programCache();
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second;
}

// The engine's own grey program object, so greyed sprites, image views and nine-slice sprites share
// one program state and batch together.
engine::GLProgram* QXSpriteShaderGray::getShader() {
    // Once stored under kName, the engine's program is also what addShader returns for that name.
    if (engine::GLProgram* program = QXSpriteShader::getShader(kName)) return program;
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP);
    if (!program) return nullptr;
    program->retain();
    programCache().emplace(kName, program);
    return program;
}

void QXSpriteShaderGray::onInit() { setGrayEnabled(true, true); }

// ---------------------------------------------------------------- the effect sprite

bool QXSpriteShader::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!QXSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    engine::GLProgram* program = getProgram();
    if (!program) return false;
    // The state is replaced only when the program differs, so a picture change keeps the parameter
    // values already written.
    if (!_ownState || _ownState->getGLProgram() != program) _ownState.reset(engine::GLProgramState::create(program));
    _maskLocation = program->getUniformLocation("u_mask");
    // A greyed sprite keeps the grey look across picture changes.
    if (!isGrayEnabled()) setGLProgramState(_ownState.get());
    // Both hooks run after the program state and mask location are set, so an override can rely on
    // them.
    onInitShaderEnded();
    onInit();
    return true;
}

void QXSpriteShader::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    onDraw(transform, flags);
    engine::GLProgramState* state = getGLProgramState();
    // A greyed sprite draws with another state, which fails this test, so effect parameters never
    // reach it.
    if (state && state == _ownState.get()) {
        // A location of -1 means the program has no "u_mask", so there is nothing to bind.
        if (_maskTexture && _maskLocation != -1) state->setUniformTexture("u_mask", _maskTexture.get());
        onDrawBindParameters(state);
    }
    QXSpriteBlendEquation::draw(renderer, transform, flags);
}
