#pragma once
// Programs by key, retained for the run. The standard programs (GLProgram::SHADER_NAME_*) are
// built on first use; others are added by their owners. Main thread only (GL).
#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;

class GLProgramCache {
public:
    static GLProgramCache* getInstance();
    // Releases every program (call while the GL context is still current).
    static void destroyInstance();

    // The program under the key; the standard ones are built when first asked for. Null when
    // there is none (or a standard one failed to build, which is logged).
    GLProgram* getGLProgram(const std::string& key);
    // Stores (retains) a program under a key, releasing one stored there before.
    void addGLProgram(GLProgram* program, const std::string& key);
    void removeGLProgram(const std::string& key);
    // Builds every standard program now.
    void loadDefaultGLPrograms();

private:
    GLProgramCache() = default;
    ~GLProgramCache();
    GLProgram* loadDefault(const std::string& key);

    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace engine
