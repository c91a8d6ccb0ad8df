/*
 * Keeps linked shader programs in a map under string keys and holds one reference per entry,
 * dropped on replacement, removal or destruction. A lookup tries the map first; on a miss the key
 * is matched against a table of standard source pairs, and a match is compiled, stored and
 * returned. Compiling needs a current GL context, so the first request for a standard key must
 * come while there is one.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

namespace {

GLProgramCache* s_instance = nullptr;

struct StandardProgram {
    const char* key;
    const char* vertex;
    const char* fragment;
};

const StandardProgram* findStandard(const std::string& key) {
    // Local to the function, so the table is filled on the first call and not during static
    // initialisation, when constants defined in another source file might not be set yet.
    static const StandardProgram kPrograms[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR,
         GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_COLOR},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
         GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_COLOR},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR,
         GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_ALPHA_TEST},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP,
         GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_ALPHA_TEST},
        {GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::VERTEX_SOURCE_POSITION_COLOR,
         GLProgram::FRAGMENT_SOURCE_POSITION_COLOR},
        {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, GLProgram::VERTEX_SOURCE_POSITION_COLOR_NO_MVP,
         GLProgram::FRAGMENT_SOURCE_POSITION_COLOR},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
         GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_GRAY},
    };
    for (const auto& p : kPrograms)
        if (key == p.key) return &p;
    return nullptr;
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_instance) s_instance = new GLProgramCache();
    return s_instance;
}

void GLProgramCache::destroyInstance() {
    // Detached first: code run by the destructor that asks for the instance must not see this one.
    GLProgramCache* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

GLProgramCache::~GLProgramCache() {
    for (auto& [key, program] : _programs) program->release();
}

// A program stored under a standard key by addGLProgram is found first and so stands in for the
// built-in one. A failed build stores nothing, so the next request compiles again.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    return loadDefault(key);
}

GLProgram* GLProgramCache::loadDefault(const std::string& key) {
    const StandardProgram* standard = findStandard(key);
    if (!standard) return nullptr;
    GLProgram* program = GLProgram::createWithByteArrays(standard->vertex, standard->fragment);
    if (!program) {
        logFormat(LogPriority::Error, "engine", "GLProgramCache: standard program \"%s\" failed to build", key.c_str());
        return nullptr;
    }
    // The new program is autoreleased; the reference taken here keeps it alive beyond that.
    addGLProgram(program, key);
    return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    // Retained before the old entry is released, so storing the same program under its own key
    // again cannot drop its count to zero in between.
    program->retain();
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs.emplace(key, program);
    }
}

void GLProgramCache::removeGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it == _programs.end()) return;
    // Gives up the cache's own reference. Asking for a removed standard key later builds the
    // program anew.
    it->second->release();
    _programs.erase(it);
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (const char* key :
         {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP})
        getGLProgram(key);
}

}  // namespace engine
