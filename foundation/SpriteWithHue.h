#pragma once
// A pen stamp drawn through the "hue" GL program: its colours turned about the grey axis by a
// hue angle. The hue and the opacity are uniforms of the shared program, written when a sprite's
// hue, colour or opacity changes, not when it draws: every sprite of the program draws with the
// values written last (the hue pen gives all its stamps one hue at once). Sharing one program
// state also lets all hue stamps of a drawing step batch into one draw call.
//
// Shader files: "shader/hueChange.vsh" and "shader/hueChange.fsh" (uniforms "u_hue", a 3 x 3
// matrix, and "u_alpha"). Main thread only.
#include <array>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "toolkit/QXPen.h"

namespace engine {
class GLProgram;
}  // namespace engine

class SpriteWithHue : public QXPenSprite {
public:
    static SpriteWithHue* create(const std::string& file);
    // hue in radians.
    static SpriteWithHue* createWithTexture(engine::Texture2D* texture, float hue);

    // ---- virtual in this order
    virtual float getHue() const { return _hue; }
    virtual void setupDefaultSettings() { _hue = 0.0f; }
    virtual void getUniformLocations();
    virtual void updateColorMatrix();
    virtual void updateAlpha();
    // Displayed opacity / 255.
    virtual float alpha() const;
    // An uncached program from the two shader files.
    virtual void initShader();
    virtual void setHue(float radians);

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using QXPenSprite::initWithTexture;

    // The program cached under key (built from the shader files on first use), made the sprite's
    // program. Null when it cannot be built.
    engine::GLProgram* addShader(const std::string& key);

    // The row-major 3 x 3 array that, uploaded untransposed (so read column by column), turns RGB
    // about the grey axis (1, 1, 1) / sqrt 3 by h radians.
    static std::array<float, 9> hueMatrix(float h);

    static std::map<std::string, engine::RefPtr<engine::GLProgram>> s_glProgramHueCache;
    static constexpr const char* kVertexShaderFile = "shader/hueChange.vsh";
    static constexpr const char* kFragmentShaderFile = "shader/hueChange.fsh";

protected:
    void updateColor() override;

private:
    engine::GLProgram* program() const;
    void useProgram(engine::GLProgram* program);

    GLint _hueLocation = -1;
    GLint _alphaLocation = -1;
    float _hue = 0.0f;
};
