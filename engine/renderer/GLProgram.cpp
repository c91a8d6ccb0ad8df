/*
 * Compiles, links and feeds GLSL ES programs, and holds the sources of the built-in shaders. A
 * program goes through two stages: initWithByteArrays() compiles both shaders and fixes the
 * attribute slots, then link() produces the usable program, drops the shaders and looks up the
 * built-in uniforms. The create functions run both stages and return null if either fails. The
 * uniform setters make the program current before writing and leave it current, so they change GL
 * state beyond the uniform itself.
 */
#include "engine/renderer/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// These strings have to match the declarations in the shader sources. Attributes are tied to fixed
// slots by name before linking, and the built-in uniforms are looked up by name after it; a shader
// that spells one differently is simply not fed.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "u_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "u_texture";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "u_alphaValue";

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP =
    "ShaderPositionTextureColorAlphaTest_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP = "ShaderPositionTextureGray_noMVP";

// Takes positions in model space: u_MVPMatrix holds projection times model-view.
const char* const GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Applies the projection only, so vertices must already have been transformed by their model-view
// matrix.
const char* const GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// The vertex colour multiplies the texel, so white (1, 1, 1, 1) shows the texture unchanged.
const char* const GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_COLOR = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// States no default precision, so it depends on compileShader() adding one; c and g would not
// compile without it. The weights add up to 1, which keeps white at 1, while pure red (1, 0, 0)
// becomes a gray of 0.299. Alpha passes through.
const char* const GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_GRAY = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

// The test uses the texture's own alpha, before the vertex colour is applied, so fading a sprite
// does not change its shape. With a threshold of 0.5, a texel of alpha 0.5 is dropped and one of
// 0.6 is drawn. GL starts uniforms at 0, so until u_alphaValue is set only fully transparent
// texels are dropped.
const char* const GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_ALPHA_TEST = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    // Only texels above the threshold are drawn (a stencil shape is its opaque part).
    if (texColor.a <= u_alphaValue) discard;
    gl_FragColor = v_color * texColor;
}
)";

const char* const GLProgram::VERTEX_SOURCE_POSITION_COLOR = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

// Like the textured variant without MVP, this expects vertices that already include the model-view
// transform.
const char* const GLProgram::VERTEX_SOURCE_POSITION_COLOR_NO_MVP = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
}
)";

const char* const GLProgram::FRAGMENT_SOURCE_POSITION_COLOR = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

namespace {

// GLSL ES needs a default float precision in fragment shaders; sources that state none get one.
std::string withFragmentPrecision(const char* source) {
    std::string text(source);
    if (text.find("precision ") != std::string::npos) return text;
    size_t insertAt = 0;
    // GLSL wants #version ahead of other statements, so the precision line goes after it. For
    // "#version 100\nvoid main..." the newline is at index 12 and the text is inserted at 13;
    // without a #version it goes in at 0. Line numbers in driver messages are one higher for the
    // code that follows.
    size_t version = text.find("#version");
    if (version != std::string::npos) {
        size_t eol = text.find('\n', version);
        insertAt = eol == std::string::npos ? text.size() : eol + 1;
    }
    text.insert(insertAt, "precision mediump float;\n");
    return text;
}

std::string shaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating NUL in the length, so 1 is an empty log just as 0 is no log.
    if (length <= 1) return "(no driver log)";
    std::vector<char> log(static_cast<size_t>(length));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string programInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "(no driver log)";
    std::vector<char> log(static_cast<size_t>(length));
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return std::string(log.data());
}

}  // namespace

// The result is autoreleased, so a caller that wants to keep it must retain it. On failure
// release() runs the destructor, which deletes a shader or program left over from a partial setup.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    auto* program = new (std::nothrow) GLProgram();
    if (program && program->initWithByteArrays(vertexSource, fragmentSource) && program->link()) {
        program->autorelease();
        return program;
    }
    if (program) program->release();
    return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto* program = new (std::nothrow) GLProgram();
    if (program && program->initWithFilenames(vertexFile, fragmentFile) && program->link()) {
        program->autorelease();
        return program;
    }
    if (program) program->release();
    return nullptr;
}

// The fragment source has to fit the vertex shader chosen here: its inputs are v_color and
// v_texCoord, and positions go through u_PMatrix alone.
GLProgram* GLProgram::createWithFragmentSource(const char* fragmentSource) {
    return createWithByteArrays(VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, fragmentSource);
}

GLProgram::~GLProgram() {
    // The shader names are non-zero only if link() did not get as far as deleting them.
    if (_vertexShader) glDeleteShader(_vertexShader);
    if (_fragmentShader) glDeleteShader(_fragmentShader);
    if (_program) glDeleteProgram(_program);
}

// Leaves the compiled shader's name in *shader. After a compile error the name is reset to 0, so
// the destructor does not delete it again. A null source fails without a log entry.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) return false;
    std::string text = type == GL_FRAGMENT_SHADER ? withFragmentPrecision(source) : std::string(source);
    const GLchar* sources[] = {text.c_str()};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 1, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return true;
    logFormat(LogPriority::Error, "engine", "GLProgram: %s shader failed to compile: %s",
              type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderInfoLog(*shader).c_str());
    glDeleteShader(*shader);
    *shader = 0;
    return false;
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    // An object that already has a program refuses a second setup, which would lose the existing
    // GL names.
    if (_program) return false;
    if (!compileShader(&_vertexShader, GL_VERTEX_SHADER, vertexSource)) return false;
    // If this fails, the vertex shader stays in _vertexShader until the destructor deletes it.
    if (!compileShader(&_fragmentShader, GL_FRAGMENT_SHADER, fragmentSource)) return false;
    _program = glCreateProgram();
    glAttachShader(_program, _vertexShader);
    glAttachShader(_program, _fragmentShader);
    // Slot bindings take effect at the next link, so they belong before link(). Binding a name the
    // shader does not declare is allowed, as with a_texCoord in the position-colour shaders.
    glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
    glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, ATTRIBUTE_NAME_TEX_COORD);
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    FileUtils* files = FileUtils::getInstance();
    bool vertexOk = false, fragmentOk = false;
    std::string vertexSource = files->getStringFromFile(vertexFile, &vertexOk);
    std::string fragmentSource = files->getStringFromFile(fragmentFile, &fragmentOk);
    if (!vertexOk || !fragmentOk) {
        // When both files are unreadable, only the vertex file is named.
        logFormat(LogPriority::Error, "engine", "GLProgram: cannot read shader file \"%s\"",
                  (!vertexOk ? vertexFile : fragmentFile).c_str());
        return false;
    }
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str());
}

// Needs a successful init first. The shaders are gone afterwards whatever the outcome, so this is
// called once per setup; extra attribute bindings have to be made before it.
bool GLProgram::link() {
    if (!_program) return false;
    glLinkProgram(_program);
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    // The shaders are no longer needed once linked (or once linking failed).
    glDetachShader(_program, _vertexShader);
    // GL keeps a deleted shader alive while it is attached to a program, so detaching first lets
    // the deletes below free it.
    glDetachShader(_program, _fragmentShader);
    glDeleteShader(_vertexShader);
    glDeleteShader(_fragmentShader);
    _vertexShader = _fragmentShader = 0;
    if (status != GL_TRUE) {
        logFormat(LogPriority::Error, "engine", "GLProgram: link failed: %s", programInfoLog(_program).c_str());
        glDeleteProgram(_program);
        // With _program at 0 the location lookups return -1, and the destructor has nothing left
        // to delete.
        _program = 0;
        return false;
    }
    // Linking may assign new locations, so cached ones cannot be carried over.
    _uniformLocations.clear();
    updateUniforms();
    return true;
}

// A location of -1 means the program does not use that uniform; setUniformsForBuiltins() skips
// those.
void GLProgram::updateUniforms() {
    if (!_program) return;
    _pMatrix = glGetUniformLocation(_program, UNIFORM_NAME_P_MATRIX);
    _mvMatrix = glGetUniformLocation(_program, UNIFORM_NAME_MV_MATRIX);
    _mvpMatrix = glGetUniformLocation(_program, UNIFORM_NAME_MVP_MATRIX);
    _sampler0 = glGetUniformLocation(_program, UNIFORM_NAME_SAMPLER0);
    // Ties u_texture to texture unit 0. This makes the program current as a side effect.
    if (_sampler0 != -1) setUniformLocationWith1i(_sampler0, 0);
}

void GLProgram::use() const { glUseProgram(_program); }

// Misses are cached too: a name the program lacks is stored as -1, so asking for it repeatedly
// does not go back to the driver.
GLint GLProgram::getUniformLocation(const std::string& name) const {
    if (!_program) return -1;
    auto it = _uniformLocations.find(name);
    if (it != _uniformLocations.end()) return it->second;
    GLint location = glGetUniformLocation(_program, name.c_str());
    _uniformLocations.emplace(name, location);
    return location;
}

GLint GLProgram::getAttribLocation(const std::string& name) const {
    return _program ? glGetAttribLocation(_program, name.c_str()) : -1;
}

// glUniform calls write to the current program, hence use() before each one. A negative location
// returns earlier and leaves the current program alone, so the result of a failed lookup can be
// passed straight in. The setters below follow the same pattern.
void GLProgram::setUniformLocationWith1i(GLint location, GLint v) const {
    if (location < 0) return;
    use();
    glUniform1i(location, v);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat v) const {
    if (location < 0) return;
    use();
    glUniform1f(location, v);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat v1, GLfloat v2) const {
    if (location < 0) return;
    use();
    glUniform2f(location, v1, v2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat v1, GLfloat v2, GLfloat v3) const {
    if (location < 0) return;
    use();
    glUniform3f(location, v1, v2, v3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat v1, GLfloat v2, GLfloat v3, GLfloat v4) const {
    if (location < 0) return;
    use();
    glUniform4f(location, v1, v2, v3, v4);
}

// Here and in the next two setters count is the number of vectors, not floats: a count of 3 reads
// 6 floats from v.
void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* v, GLsizei count) const {
    if (location < 0) return;
    use();
    glUniform2fv(location, count, v);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* v, GLsizei count) const {
    if (location < 0) return;
    use();
    glUniform3fv(location, count, v);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* v, GLsizei count) const {
    if (location < 0) return;
    use();
    glUniform4fv(location, count, v);
}

// count is in matrices, each 9 floats in column order. GL ES 2 accepts only GL_FALSE for the
// transpose argument, so the data must already be laid out that way.
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* m, GLsizei count) const {
    if (location < 0) return;
    use();
    glUniformMatrix3fv(location, count, GL_FALSE, m);
}

// Reads 16 floats per matrix, also column by column.
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m, GLsizei count) const {
    if (location < 0) return;
    use();
    glUniformMatrix4fv(location, count, GL_FALSE, m);
}

// Uploads only the matrices the shader uses. The built-in MVP shaders receive just the product,
// while the NO_MVP ones receive just the projection, and for them modelView has no effect.
void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const {
    use();
    if (_pMatrix != -1) glUniformMatrix4fv(_pMatrix, 1, GL_FALSE, projection.m);
    if (_mvMatrix != -1) glUniformMatrix4fv(_mvMatrix, 1, GL_FALSE, modelView.m);
    if (_mvpMatrix != -1) {
        // With this order a vertex meets the model-view matrix first and the projection second.
        // The product is computed only when the shader asks for it.
        Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(_mvpMatrix, 1, GL_FALSE, mvp.m);
    }
}

}  // namespace engine
