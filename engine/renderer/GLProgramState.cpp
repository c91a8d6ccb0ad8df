/*
 * Holds a shader program together with named uniform values and writes them to GL at draw time.
 * Setters go through uniformFor, which finds or adds the entry for a name and caches its location,
 * so drawing needs no lookups by name. Values set in between reach GL at the next apply, which
 * makes the program current, writes the matrices and then sends the stored entries. A process-wide
 * table keeps shared states by program until removeSharedStates drops them.
 */
#include "engine/renderer/GLProgramState.h"

#include <cstring>
#include <unordered_map>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
    static std::unordered_map<GLProgram*, GLProgramState*> states;
    return states;
}
}  // namespace

GLProgramState* GLProgramState::create(GLProgram* program) { return createObject<GLProgramState>(program); }

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto& states = sharedStates();
    auto it = states.find(program);
    if (it != states.end()) return it->second;
    GLProgramState* state = create(program);
    if (!state) return nullptr;
    // This is the table's own reference, given back by removeSharedStates; callers get a borrowed
    // pointer.
    state->retain();
    states.emplace(program, state);
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& programKey) {
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(programKey));
}

void GLProgramState::removeSharedStates() {
    // The table is emptied before the releases, so code run by a state's destructor finds no
    // half-released entries. The clear is needed because a moved-from map is promised to be valid,
    // not empty.
    auto states = std::move(sharedStates());
    sharedStates().clear();
    for (auto& [program, state] : states) state->release();
}

bool GLProgramState::init(GLProgram* program) {
    // Refusing null here and in setGLProgram lets the other methods use _program without a check.
    if (!program) return false;
    _program.reset(program);
    return true;
}

GLProgramState::~GLProgramState() = default;

void GLProgramState::setGLProgram(GLProgram* program) {
    if (!program || program == _program) return;
    _program.reset(program);
    // Locations belong to one linked program, so each is looked up afresh by name. A value whose
    // name was missing before (-1) starts to be written if the new program has it.
    for (Uniform& u : _uniforms) u.location = _program->getUniformLocation(u.name);
}

// Keeps one entry per name, found by a linear scan. The reference points into the vector, so it is
// good only until another name is added.
GLProgramState::Uniform& GLProgramState::uniformFor(const std::string& name, UniformType type) {
    for (Uniform& u : _uniforms) {
        if (u.name == name) {
            // An entry that stops being a texture gives up its texture at once, but keeps its unit
            // number in case it becomes one again.
            if (u.type == UniformType::TEXTURE && type != UniformType::TEXTURE) setTexture(u, nullptr, 0);
            u.type = type;
            return u;
        }
    }
    Uniform u;
    u.name = name;
    u.type = type;
    u.location = _program->getUniformLocation(name);
    _uniforms.push_back(u);
    return _uniforms.back();
}

void GLProgramState::setUniformInt(const std::string& name, int value) { uniformFor(name, UniformType::INT).i = value; }

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    uniformFor(name, UniformType::FLOAT).f[0] = value;
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    Uniform& u = uniformFor(name, UniformType::VEC2);
    u.f[0] = value.x;
    u.f[1] = value.y;
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    Uniform& u = uniformFor(name, UniformType::VEC3);
    u.f[0] = value.x;
    u.f[1] = value.y;
    u.f[2] = value.z;
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    Uniform& u = uniformFor(name, UniformType::VEC4);
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    u.f[3] = w;
}

void GLProgramState::setUniformMat3(const std::string& name, const float* m9) {
    std::memcpy(uniformFor(name, UniformType::MAT3).f, m9, 9 * sizeof(float));
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    std::memcpy(uniformFor(name, UniformType::MAT4).f, value.m, 16 * sizeof(float));
}

void GLProgramState::setTexture(Uniform& u, Texture2D* texture, GLuint name) {
    u.texture.reset(texture);
    u.textureName = name;
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    Uniform& u = uniformFor(name, UniformType::TEXTURE);
    // Unit 0 marks an entry that has no unit yet. Two names set in turn get 1 and 2; setting the
    // first again keeps 1.
    if (u.unit == 0) u.unit = _nextTextureUnit++;
    setTexture(u, texture, texture ? texture->getName() : 0);
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureName) {
    Uniform& u = uniformFor(name, UniformType::TEXTURE);
    if (u.unit == 0) u.unit = _nextTextureUnit++;
    setTexture(u, nullptr, textureName);
}

void GLProgramState::apply(const Mat4& projection, const Mat4& modelView) {
    // Must come first: glUniform calls write to the current program, and this call makes it
    // current.
    applyGLProgram(projection, modelView);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& projection, const Mat4& modelView) {
    _program->setUniformsForBuiltins(projection, modelView);
}

void GLProgramState::applyUniforms() {
    bool boundExtraTexture = false;
    for (const Uniform& u : _uniforms) {
        if (u.location < 0) continue;
        switch (u.type) {
            case UniformType::INT: glUniform1i(u.location, u.i); break;
            case UniformType::FLOAT: glUniform1f(u.location, u.f[0]); break;
            case UniformType::VEC2: glUniform2fv(u.location, 1, u.f); break;
            case UniformType::VEC3: glUniform3fv(u.location, 1, u.f); break;
            case UniformType::VEC4: glUniform4fv(u.location, 1, u.f); break;
            case UniformType::MAT3: glUniformMatrix3fv(u.location, 1, GL_FALSE, u.f); break;
            case UniformType::MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.f); break;
            case UniformType::TEXTURE:
                // For unit 2 the texture is bound at GL_TEXTURE0 + 2, while the sampler uniform
                // below takes the plain index 2.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, u.texture ? u.texture->getName() : u.textureName);
                glUniform1i(u.location, u.unit);
                boundExtraTexture = true;
                break;
        }
    }
    // Back to unit 0, where the command's own texture belongs, so later binds do not land on an
    // extra unit.
    if (boundExtraTexture) glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
