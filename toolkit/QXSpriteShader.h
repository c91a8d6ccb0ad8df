#pragma once
// The toolkit's GL programs by name, built once per run and kept for it: each is the engine's
// standard sprite vertex program (position, colour, texture coordinate; CPU-transformed
// vertices) linked with a named fragment source. The grey look of disabled nodes and the effect
// sprites draw with these. Main thread only (the thread that owns the GL context).
namespace engine {
class GLProgram;
}  // namespace engine

class QXSpriteShader {
public:
    // The program cached under name; when there is none, builds it from fragmentSource, caches
    // it (retained for the run) and returns it. Null when it does not compile or link (logged by
    // the engine); nothing is cached then, so a later call tries again.
    static engine::GLProgram* addShader(const char* name, const char* fragmentSource);
    // The cached program or null; builds nothing.
    static engine::GLProgram* getShader(const char* name);
};

// The grey look: the pixel's tinted colour turned to its luminance,
// g = dot(rgb, (0.299, 0.587, 0.114)), with its alpha kept.
class QXSpriteShaderGray : public QXSpriteShader {
public:
    static constexpr const char* kName = "gray";
    static const char* const kFragmentSource;
    // addShader ("gray", kFragmentSource).
    static engine::GLProgram* getShader();
};
