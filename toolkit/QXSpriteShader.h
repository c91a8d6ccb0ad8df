#pragma once
// The toolkit's GL programs by name, built once per run and kept for it: each is the engine's
// standard sprite vertex program (position, colour, texture coordinate; CPU-transformed
// vertices) linked with a named fragment source. The grey look of disabled nodes and the effect
// sprites draw with these. Main thread only (the thread that owns the GL context).
//
// QXSpriteShader is also the base of the effect sprites: a sprite that draws its texture through
// one named program of the cache, with its own program state (so each sprite keeps its own
// parameter values) and an optional mask texture bound to the sampler "u_mask". A member supplies
// the program's name and fragment source; its parameters are written into the sprite's program
// state each time it draws (onDrawBindParameters) and reach GL when the sprite's batch is drawn.
// Fragment sources read "v_color", "v_texCoord", "u_texture" (and "u_mask"); textures are taken
// to hold premultiplied alpha, the engine's default, and the output is premultiplied too.
#include "engine/base/Ref.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "toolkit/QXSpriteBlendEquation.h"

namespace engine {
class GLProgram;
}  // namespace engine

class QXSpriteShader : public QXSpriteBlendEquation {
public:
    // The program cached under name; when there is none, builds it from fragmentSource, caches
    // it (retained for the run) and returns it. Null when it does not compile or link (logged by
    // the engine); nothing is cached then, so a later call tries again.
    static engine::GLProgram* addShader(const char* name, const char* fragmentSource);
    // The cached program or null; builds nothing.
    static engine::GLProgram* getShader(const char* name);

    // Initialises the sprite, then gives it its own state of the member's program (false when the
    // program cannot be built), looks up "u_mask" and runs onInitShaderEnded and onInit.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using QXSpriteBlendEquation::initWithTexture;

    // The second picture the blend-mode members combine with the sprite's; retained.
    void setMaskTexture(engine::Texture2D* texture) { _maskTexture.reset(texture); }
    engine::Texture2D* getMaskTexture() const { return _maskTexture.get(); }
    // -1 when the program has no "u_mask".
    GLint getMaskLocation() const { return _maskLocation; }

    virtual const char* getShaderFrag() const = 0;
    virtual const char* getShaderName() const = 0;
    // The program this effect draws with: its fragment source linked once under its name.
    virtual engine::GLProgram* getProgram() const { return addShader(getShaderName(), getShaderFrag()); }
    // Hooks, doing nothing here: after the shader set-up; the parameters to write before each
    // draw; after the program is set; at the start of each draw.
    virtual void onInit() {}
    virtual void onDrawBindParameters(engine::GLProgramState* state) {}
    virtual void onInitShaderEnded() {}
    virtual void onDraw(const engine::Mat4& transform, uint32_t flags) {}

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    // create () of a member: a sprite of the file (premultiplied), or on a texture.
    template <class T>
    static T* createEffect(const std::string& file) {
        return engine::createObjectWith<T>([&](T* sprite) { return sprite->initWithFile(file, true); });
    }
    template <class T>
    static T* createEffectWithTexture(engine::Texture2D* texture) {
        if (!texture) return nullptr;
        return engine::createObjectWith<T>([&](T* sprite) { return sprite->initWithTexture(texture); });
    }

    engine::RefPtr<engine::Texture2D> _maskTexture;
    GLint _maskLocation = -1;
    // The sprite's own state of its program (parameters are written only into this one, never
    // into the shared grey state a disabled sprite draws with).
    engine::RefPtr<engine::GLProgramState> _ownState;
};

// The grey look: the pixel's tinted colour turned to its luminance,
// g = dot(rgb, (0.299, 0.587, 0.114)), with its alpha kept. As a sprite it greys itself (and its
// subtree) when initialised.
class QXSpriteShaderGray : public QXSpriteShader {
public:
    static constexpr const char* kName = "gray";
    static const char* const kFragmentSource;
    // The engine's grey program, kept under "gray".
    static engine::GLProgram* getShader();

    static QXSpriteShaderGray* create(const std::string& file) { return createEffect<QXSpriteShaderGray>(file); }
    static QXSpriteShaderGray* createWithTexture(engine::Texture2D* texture) {
        return createEffectWithTexture<QXSpriteShaderGray>(texture);
    }

    const char* getShaderFrag() const override { return kFragmentSource; }
    const char* getShaderName() const override { return kName; }
    engine::GLProgram* getProgram() const override { return getShader(); }
    // setGrayEnabled (true, true).
    void onInit() override;
};
