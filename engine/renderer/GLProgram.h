#pragma once
// A linked GL ES 2 program (GLSL ES 1.00). Main thread only.
//
// Every program is linked with fixed attribute slots, so any vertex source written against them
// reads the renderer's vertices:
//     attribute 0  "a_position"  vec4 (x, y, z from the vertex, w = 1)
//     attribute 1  "a_color"     vec4 (normalised bytes)
//     attribute 2  "a_texCoord"  vec2
// Uniforms the engine sets when present (declare the ones a source uses):
//     "u_PMatrix"    mat4  projection
//     "u_MVMatrix"   mat4  model-view
//     "u_MVPMatrix"  mat4  projection x model-view
//     "u_texture"    sampler2D, texture unit 0 (the command's texture); set once after linking
//     "u_alphaValue" float, the alpha-test threshold of the alpha-test programs
// The standard vertex programs hand the fragment stage "v_color" (lowp vec4) and "v_texCoord"
// (mediump vec2); fragment sources linked against them (createWithFragmentSource) read those.
// Batched quads are transformed on the CPU, so for them the model-view is the identity and
// u_MVPMatrix equals u_PMatrix; a vertex source using either works for sprites.
//
// A fragment source without a precision statement gets "precision mediump float;" put in front
// (after a "#version" line when there is one), as GLSL ES requires one for floats.
//
// Compile and link failures are logged with the driver's info log; create* then return null.
#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Transform.h"

namespace engine {

class GLProgram : public Ref {
public:
    enum : GLuint {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;   // "a_position"
    static const char* const ATTRIBUTE_NAME_COLOR;      // "a_color"
    static const char* const ATTRIBUTE_NAME_TEX_COORD;  // "a_texCoord"
    static const char* const UNIFORM_NAME_P_MATRIX;     // "u_PMatrix"
    static const char* const UNIFORM_NAME_MV_MATRIX;    // "u_MVMatrix"
    static const char* const UNIFORM_NAME_MVP_MATRIX;   // "u_MVPMatrix"
    static const char* const UNIFORM_NAME_SAMPLER0;     // "u_texture"
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;  // "u_alphaValue"

    // Keys of the standard programs in GLProgramCache.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;             // with u_MVPMatrix
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;      // with u_PMatrix
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;        // with u_MVPMatrix
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP; // with u_PMatrix
    static const char* const SHADER_NAME_POSITION_COLOR;                     // with u_MVPMatrix
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;              // with u_PMatrix
    // The grey look of disabled nodes: luminance of the tinted texel, alpha kept.
    static const char* const SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP;       // with u_PMatrix

    // Sources of the standard programs.
    static const char* const VERTEX_SOURCE_POSITION_TEXTURE_COLOR;
    static const char* const VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const FRAGMENT_SOURCE_POSITION_TEXTURE_COLOR;
    static const char* const FRAGMENT_SOURCE_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const FRAGMENT_SOURCE_POSITION_TEXTURE_GRAY;
    static const char* const VERTEX_SOURCE_POSITION_COLOR;
    static const char* const VERTEX_SOURCE_POSITION_COLOR_NO_MVP;
    static const char* const FRAGMENT_SOURCE_POSITION_COLOR;

    // Compiled, linked and with the standard uniforms updated; autoreleased; null on failure.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Sources read through FileUtils.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    // The fragment source linked against the standard position-texture-colour vertex program
    // without model-view-projection (u_PMatrix, CPU-transformed vertices), as sprites draw.
    static GLProgram* createWithFragmentSource(const char* fragmentSource);

    // Compiles both shaders and binds the attribute slots; link() finishes.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    bool link();
    // Looks up the standard uniforms and points u_texture at unit 0. link() calls it; calling it
    // again is harmless.
    void updateUniforms();
    void use() const;

    GLuint getProgram() const { return _program; }
    // -1 when the program has no such active uniform.
    GLint getUniformLocation(const std::string& name) const;
    GLint getAttribLocation(const std::string& name) const;

    // Uniform writes: the program is made current first. Values stay in the program (GL keeps
    // them per program) until written again, whoever draws with it. location -1 is ignored.
    void setUniformLocationWith1i(GLint location, GLint v) const;
    void setUniformLocationWith1f(GLint location, GLfloat v) const;
    void setUniformLocationWith2f(GLint location, GLfloat v1, GLfloat v2) const;
    void setUniformLocationWith3f(GLint location, GLfloat v1, GLfloat v2, GLfloat v3) const;
    void setUniformLocationWith4f(GLint location, GLfloat v1, GLfloat v2, GLfloat v3, GLfloat v4) const;
    void setUniformLocationWith2fv(GLint location, const GLfloat* v, GLsizei count) const;
    void setUniformLocationWith3fv(GLint location, const GLfloat* v, GLsizei count) const;
    void setUniformLocationWith4fv(GLint location, const GLfloat* v, GLsizei count) const;
    // Matrices column by column, as GL ES 2 takes them (it cannot transpose).
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* m, GLsizei count) const;
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m, GLsizei count) const;

    // Writes u_PMatrix, u_MVMatrix and u_MVPMatrix where the program has them.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const;
    ~GLProgram() override;

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source);

    GLuint _program = 0;
    GLuint _vertexShader = 0;
    GLuint _fragmentShader = 0;
    GLint _pMatrix = -1;
    GLint _mvMatrix = -1;
    GLint _mvpMatrix = -1;
    GLint _sampler0 = -1;
    mutable std::unordered_map<std::string, GLint> _uniformLocations;
};

}  // namespace engine
