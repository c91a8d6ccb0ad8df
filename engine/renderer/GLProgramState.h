#pragma once
// A program together with the uniform values one node (or a family of nodes) draws with. The
// renderer applies it when it draws a batch: the program is made current, the built-in matrices
// are written (see GLProgram), then every value set here, then the extra textures. Main thread only.
//
// Values are kept by uniform name; a name the program does not have is kept and ignored. Extra
// textures take units 1, 2, ... in the order their names are first set; unit 0 is the command's
// own texture ("u_texture").
//
// Nodes share one state per standard program (getOrCreateWithGLProgramName), which is what lets
// their quads batch: the renderer batches by texture, program state and blend function. A node
// that needs its own values creates its own state (create).
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Transform.h"
#include "engine/base/Types.h"

namespace engine {

class GLProgram;
class Texture2D;

class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);
    // One shared state per program, retained by a process-wide table.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of a program from GLProgramCache; null when the cache has no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& programKey);
    // Drops the shared states (teardown, before the GL context goes).
    static void removeSharedStates();

    bool init(GLProgram* program);
    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return _program.get(); }
    // Another program; the values set so far are kept and looked up again in it.
    void setGLProgram(GLProgram* program);

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformVec4(const std::string& name, const Color4F& value) {
        setUniformVec4(name, value.r, value.g, value.b, value.a);
    }
    // Column-major, as GL takes it.
    void setUniformMat3(const std::string& name, const float* m9);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // A texture for a sampler uniform, retained while set.
    void setUniformTexture(const std::string& name, Texture2D* texture);
    // A raw GL texture name (not retained).
    void setUniformTexture(const std::string& name, GLuint textureName);

    // Makes the program current and writes matrices, values and textures.
    void apply(const Mat4& projection, const Mat4& modelView);
    void applyGLProgram(const Mat4& projection, const Mat4& modelView);
    void applyUniforms();

    size_t getUniformCount() const { return _uniforms.size(); }

private:
    enum class UniformType { INT, FLOAT, VEC2, VEC3, VEC4, MAT3, MAT4, TEXTURE };
    struct Uniform {
        std::string name;
        GLint location = -1;
        UniformType type = UniformType::FLOAT;
        float f[16] = {};
        int i = 0;
        GLuint textureName = 0;
        RefPtr<Texture2D> texture;
        int unit = 0;
    };
    Uniform& uniformFor(const std::string& name, UniformType type);
    void setTexture(Uniform& u, Texture2D* texture, GLuint name);

    RefPtr<GLProgram> _program;
    std::vector<Uniform> _uniforms;
    int _nextTextureUnit = 1;
};

}  // namespace engine
