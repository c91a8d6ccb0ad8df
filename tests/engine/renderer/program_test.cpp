// GL programs: the standard set, custom fragment sources, failures, uniforms and program states.
#include <gtest/gtest.h>

#include "QuadHelpers.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

using namespace engine;
using render_test::makeQuad;
using testing_support::Rgba;

namespace {

// The grey look: luminance of the tinted texel, alpha kept.
const char* const kGreyFragment = GLProgram::FRAGMENT_SOURCE_POSITION_TEXTURE_GRAY;

// Keeps the textures, the quad and the command as members, because the command is given the quad's
// address and both must last until the renderer has drawn them.
class GLProgramTest : public testing_support::GlTest {
protected:
    void TearDown() override {
        // The textures go before the base teardown, so their GL objects are deleted while the test
        // context is still set up.
        for (Texture2D* t : _textures) t->release();
        testing_support::GlTest::TearDown();
    }
    // The returned pointer is borrowed: the fixture holds the reference and releases it in
    // TearDown.
    Texture2D* solid(const Color4B& c, int w = 2, int h = 2) {
        _textures.push_back(render_test::newSolidTexture(c, w, h));
        return _textures.back();
    }
    // Draws at once. render() also runs whatever was queued before this call, which the custom
    // command test below makes use of.
    void drawQuad(const Rect& rect, Texture2D* texture, GLProgramState* state, const Color4B& tint = Color4B::WHITE) {
        _quad = makeQuad(rect, tint);
        _command.init(0, texture, state, BlendFunc::ALPHA_PREMULTIPLIED, &_quad, 1, Mat4::IDENTITY);
        renderer().addCommand(&_command);
        renderer().render();
    }
    std::vector<Texture2D*> _textures;
    V3F_C4B_T2F_Quad _quad;
    QuadCommand _command;
};

TEST_F(GLProgramTest, StandardProgramsBuildAndAreCachedByKey) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    cache->loadDefaultGLPrograms();
    for (const char* key :
         {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP}) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_EQ(cache->getGLProgram(key), program) << key;
    }
    EXPECT_EQ(cache->getGLProgram("no such program"), nullptr);

    // A program stored under a taken key replaces (and releases) the one there.
    GLProgram* first = GLProgram::createWithFragmentSource(kGreyFragment);
    GLProgram* second = GLProgram::createWithFragmentSource(kGreyFragment);
    // Our own reference keeps the first program alive to be looked at after the cache drops it.
    // Its count goes from 1 in the pool to 2 here, to 3 in the cache, and back to 2 when the
    // second program replaces it.
    first->retain();
    cache->addGLProgram(first, "grey");
    cache->addGLProgram(second, "grey");
    EXPECT_EQ(cache->getGLProgram("grey"), second);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // ours and the autorelease pool's
    first->release();
    // The cache is a singleton, so the extra key is taken out again and later tests do not find
    // it.
    cache->removeGLProgram("grey");
}

TEST_F(GLProgramTest, FragmentSourceLinkedAgainstTheStandardVertexProgramRenders) {
    GLProgram* grey = GLProgram::createWithFragmentSource(kGreyFragment);
    ASSERT_NE(grey, nullptr);
    RefPtr<GLProgramState> state(GLProgramState::create(grey));
    // A white texel under a red tint: 0.299 x 255 = 76 in every channel, alpha kept.
    drawQuad(Rect(0, 0, 32, 32), solid(Color4B::WHITE), state.get(), Color4B(255, 0, 0, 255));
    // The middle of the quad, well away from its edges; the tolerance of 1 allows for the driver's
    // rounding.
    EXPECT_COLOR_NEAR(testing_support::readFrame(context()).at(16, 16), Rgba(76, 76, 76, 255), 1);
}

TEST_F(GLProgramTest, CompileAndLinkFailuresAreLoggedWithTheDriversTextAndGiveNull) {
    testing_support::LogCapture log;
    EXPECT_EQ(GLProgram::createWithFragmentSource("void main() { gl_FragColor = undefinedThing; }"), nullptr);
    ASSERT_TRUE(log.contains("fragment shader failed to compile"));
    EXPECT_TRUE(log.contains("undefinedThing")) << "the driver's info log is missing";

    // Cleared so that the fragment shader's message cannot satisfy the checks that follow.
    log.clear();
    // The vertex source lacks a semicolon while the fragment source is good, so the message must
    // name the vertex stage.
    EXPECT_EQ(GLProgram::createWithByteArrays("void main() { gl_Position = vec4(0.0) }", kGreyFragment), nullptr);
    EXPECT_TRUE(log.contains("vertex shader failed to compile"));

    // Compiles alone, fails to link: the fragment stage reads a varying no vertex stage writes.
    log.clear();
    EXPECT_EQ(GLProgram::createWithFragmentSource(
                  "varying lowp vec4 v_missing; void main() { gl_FragColor = v_missing; }"),
              nullptr);
    EXPECT_TRUE(log.contains("link failed"));
    // The link log's wording differs between drivers, so the test only asks that some text follows
    // the prefix.
    EXPECT_GT(log.lines().back().message.size(), std::string("GLProgram: link failed: ").size());
}

TEST_F(GLProgramTest, ProgramStateCarriesUniformsAndExtraTextures) {
    GLProgram* program = GLProgram::createWithFragmentSource(R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform vec4 u_tint;
uniform float u_scale;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord).a * u_tint * u_scale;
}
)");
    ASSERT_NE(program, nullptr);
    RefPtr<GLProgramState> state(GLProgramState::create(program));
    // The shader reads only the alpha of the mask, so its black colour has no effect on the
    // result.
    state->setUniformTexture("u_mask", solid(Color4B(0, 0, 0, 128)));
    state->setUniformVec4("u_tint", Color4F(1, 0.5f, 0, 1));
    state->setUniformFloat("u_scale", 1.0f);
    state->setUniformFloat("u_notInTheProgram", 3.0f);  // kept, ignored
    drawQuad(Rect(0, 0, 16, 16), solid(Color4B::WHITE), state.get());
    // 255 x (128 / 255) x tint.
    EXPECT_COLOR_NEAR(testing_support::readFrame(context()).at(8, 8), Rgba(128, 64, 0, 128), 1);

    // The change comes after a draw with the same state, so the next draw must send the new value
    // again: half of 128, 64, 0, 128.
    state->setUniformFloat("u_scale", 0.5f);
    // Without the clear, the second quad would blend over the first: red would come to 64 + 128 x
    // (1 - 64 / 255), about 160, instead of 64.
    renderer().clear();
    drawQuad(Rect(0, 0, 16, 16), solid(Color4B::WHITE), state.get());
    EXPECT_COLOR_NEAR(testing_support::readFrame(context()).at(8, 8), Rgba(64, 32, 0, 64), 1);
}

TEST_F(GLProgramTest, AlphaTestProgramDiscardsTexelsAtOrBelowTheThreshold) {
    const uint8_t texels[] = {51, 51, 51, 51, 204, 204, 204, 204};  // alpha 0.2 | 0.8, premultiplied grey
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels, 2, 1, true));
    // Takes the nearest texel, so each half of the quad has a single alpha; smooth filtering would
    // mix 0.2 and 0.8 between the texel centres.
    texture->setAliasTexParameters();
    _textures.push_back(texture);
    RefPtr<GLProgramState> state(GLProgramState::create(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP)));
    // Set on a state created for this test, not on one fetched by program name as the quad helpers
    // do, so the threshold stays with this draw.
    state->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, 0.5f);
    // Blue shows whether the left half was really discarded: had it been drawn, it would read 51,
    // 51, 255 instead of pure blue.
    renderer().clear(Color4F(0, 0, 1, 1));
    drawQuad(Rect(0, 0, 32, 16), texture, state.get());
    testing_support::PixelBuffer frame = testing_support::readFrame(context());
    EXPECT_EQ(frame.at(8, 8), Rgba(0, 0, 255, 255));                       // discarded
    EXPECT_COLOR_NEAR(frame.at(24, 8), Rgba(204, 204, 255, 255), 1);  // 204 + 255 x 0.2 over blue
}

TEST_F(GLProgramTest, CustomCommandDrawsDirectlyWithAStateAndItsModelView) {
    // A colour program with u_MVPMatrix, driven by hand the way a node's custom drawing does.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    RefPtr<GLProgramState> state(GLProgramState::create(program));
    // Moves the 10 x 10 square to x 40 to 50 and y 20 to 30. The checks at the end sample (45, 25)
    // inside it and (39, 25) just left of it.
    const Mat4 modelView = Mat4::translation(40, 20);
    CustomCommand command;
    // The callback runs during render() and captures by reference, so the state and the matrix
    // must still exist when drawQuad renders below.
    command.init(0, [&] {
        const GLfloat positions[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};
        const GLubyte colors[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        state->apply(renderer().getProjection(), modelView);
        // With no buffer bound, the attribute pointers below are read as addresses of the local
        // arrays; with one bound, they would be taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        // The colour program uses no texture coordinates, so an array left enabled by an earlier
        // textured draw is turned off.
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    });
    renderer().addCommand(&command);
    // The renderer's own batches still draw right after direct GL.
    drawQuad(Rect(0, 0, 10, 10), solid(Color4B::RED), render_test::spriteState());
    testing_support::PixelBuffer frame = testing_support::readFrame(context());
    EXPECT_EQ(frame.at(45, 25), Rgba(0, 255, 0, 255));
    EXPECT_EQ(frame.at(39, 25), Rgba(0, 0, 0, 0));
    // The callback changed the buffer binding, the attribute arrays and the blend function, so a
    // red pixel here means that the renderer set its own state again before its batch.
    EXPECT_EQ(frame.at(5, 5), Rgba(255, 0, 0, 255));
}

}  // namespace
