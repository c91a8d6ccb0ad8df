#pragma once
// A sprite with a pulsing glow around it, drawn in two extra passes each frame before the sprite:
// the picture's shape filled with the glow colour ("shader/efx_brightness.fsh", registered as
// "Shader_Brightness", uniform "glowcolor") into a render texture with a margin, then that render
// texture blurred behind the sprite ("shader/efx_blur.fsh", "Shader_Blur", uniforms
// "resolution", "blurRadius" and "sampleNum"). The glow strength swings between 0 and 1 at one
// unit per second while the sprite runs.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/RenderTexture.h"
#include "foundation/ShaderFileSprite.h"
#include "toolkit/QXSprite.h"

class CGlow : public QXSprite {
public:
    static constexpr const char* kBrightnessName = "Shader_Brightness";
    static constexpr const char* kBrightnessFile = "shader/efx_brightness.fsh";
    static constexpr const char* kBlurName = "Shader_Blur";
    static constexpr const char* kBlurFile = "shader/efx_blur.fsh";

    // Null when the picture or a shader cannot be loaded.
    static CGlow* create(const std::string& file, const engine::Color3B& glowColor = engine::Color3B(255, 240, 120),
                         float blurRadius = 6, float sampleNum = 3);

    float getGlowStrength() const { return _strength; }
    void setGlowStrength(float strength);
    const engine::Color3B& getGlowColor() const { return _glowColor; }
    void setGlowColor(const engine::Color3B& color) { _glowColor = color; }

    void update(float dt) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

private:
    bool initGlow(const std::string& file, const engine::Color3B& glowColor, float blurRadius, float sampleNum);

    engine::Color3B _glowColor;
    float _strength = 0;
    float _direction = 1;
    float _margin = 0;
    engine::RefPtr<ShaderFileSprite> _shape;          // first pass, drawn into _glowTarget
    engine::RefPtr<engine::RenderTexture> _glowTarget;
    ShaderFileSprite* _blurred = nullptr;             // second pass, a child behind the sprite
};
