// The effect sprites on the pixels: the grey one, the blend modes against a mask texture, HSL
// colouring, both blurs, the mosaic average, and the blend equation.
#include <gtest/gtest.h>

#include <vector>

#include "../sprites/SpriteTestSupport.h"
#include "engine/renderer/GLProgram.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "support/Pixels.h"
#include "toolkit/QXSpriteShader.h"
#include "toolkit/QXSpriteShaderBlur.h"
#include "toolkit/QXSpriteShaderBlurQuick.h"
#include "toolkit/QXSpriteShaderColor.h"
#include "toolkit/QXSpriteShaderColorHSL.h"
#include "toolkit/QXSpriteShaderHue.h"
#include "toolkit/QXSpriteShaderLuminosity.h"
#include "toolkit/QXSpriteShaderMosaic.h"
#include "toolkit/QXSpriteShaderMultiply.h"
#include "toolkit/QXSpriteShaderOverlay.h"
#include "toolkit/QXSpriteShaderSaturation.h"
#include "toolkit/QXSpriteShaderScreen.h"

using engine::Color3B;
using engine::Color4B;
using engine::Texture2D;
using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

// Renders small generated textures through the effect sprites and compares single pixels of the
// frame with values worked out by hand. Most tests go through show, which adds a sprite to the
// scene, draws one frame, reads it back and takes the sprite out again, so every picture holds one
// sprite and a setter can be tried between two shows. The blend equation test places its sprites
// itself, because it needs a backdrop and two sprites drawn in order.
class QXEffectSpriteTest : public sprite_test::SpriteGlTest {
protected:
    // Shows the sprite with its bottom-left corner on pixel (x, y), one texel per pixel, and
    // returns the frame.
    PixelBuffer show(engine::Sprite* sprite, int x = 0, int y = 0) {
        // The scene's reference goes away with removeFromParent; this one keeps the sprite alive
        // for the rest of the test.
        _shown.emplace_back(sprite);  // the test may show it again
        // With the anchor in the corner and a whole-number position, texels fall exactly on
        // pixels, which the exact expectations of the blur and mosaic tests rely on.
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(static_cast<float>(x), static_cast<float>(y));
        scene->addChild(sprite);
        stepFrames(1);
        PixelBuffer frame = readFrame();
        // Taken out so that it does not appear in the frame of the next show.
        sprite->removeFromParent();
        return frame;
    }

private:
    std::vector<engine::RefPtr<engine::Sprite>> _shown;
};

}  // namespace

TEST_F(QXEffectSpriteTest, GreySpriteTurnsRedTintIntoItsLuminance) {
    QXSpriteShaderGray* sprite = QXSpriteShaderGray::createWithTexture(solidTexture(8, 8, Color4B::WHITE));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isGrayEnabled());
    EXPECT_EQ(sprite->getGLProgramState()->getGLProgram(), QXSpriteShaderGray::getShader());
    sprite->setColor(Color3B::RED);
    // Red weighs 0.299 in the luminance: 0.299 x 255 = 76.
    EXPECT_COLOR_NEAR(show(sprite).at(4, 4), Rgba(76, 76, 76, 255), 1);

    // A greyed nine-slice sprite draws with the same program, so the two batch together.
    engine::Scale9Sprite* slice = engine::Scale9Sprite::createWithTexture(solidTexture(8, 8, Color4B::WHITE),
        engine::Rect(0, 0, 8, 8), engine::Rect(2, 2, 4, 4));
    ASSERT_NE(slice, nullptr);
    slice->setState(engine::Scale9Sprite::State::GRAY);
    EXPECT_EQ(slice->getGLProgramState()->getGLProgram(), QXSpriteShaderGray::getShader());
}

// Sprite red (or grey), mask as given; expectations from the usual blend-mode formulas.
TEST_F(QXEffectSpriteTest, BlendModesCombineThePictureWithTheMask) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer; each spells
        // out the base class as its return type to match the signature.
        QXSpriteShader* (*make)(Texture2D*);
        Color4B picture;
        Color4B mask;
        // Multiply gives 255 x 128 / 255 = 128 in red. Screen gives 0 + 128 - 0 = 128 in green and
        // blue. Overlay doubles the product for a dark picture, 2 x 64 x 255 / 255 = 128, and a
        // middle grey mask leaves the picture nearly as it was.
        Rgba expected;
    } cases[] = {
        {"multiply", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderMultiply::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(128, 128, 128, 255), Rgba(128, 0, 0, 255)},
        {"screen", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderScreen::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(128, 128, 128, 255), Rgba(255, 128, 128, 255)},
        {"overlay", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderOverlay::createWithTexture(t); },
         Color4B(200, 50, 0, 255), Color4B(128, 128, 128, 255), Rgba(200, 50, 0, 255)},
        {"overlay dark", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderOverlay::createWithTexture(t); },
         Color4B(64, 64, 64, 255), Color4B(255, 255, 255, 255), Rgba(128, 128, 128, 255)},
        {"hue", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderHue::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Rgba(54, 54, 255, 255)},
        {"saturation", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderSaturation::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(128, 128, 128, 255), Rgba(77, 77, 77, 255)},
        {"color", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderColor::createWithTexture(t); },
         Color4B(128, 128, 128, 255), Color4B(255, 0, 0, 255), Rgba(255, 74, 74, 255)},
        {"luminosity", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderLuminosity::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(255, 255, 255, 255), Rgba(255, 255, 255, 255)},
        {"transparent mask", [](Texture2D* t) -> QXSpriteShader* { return QXSpriteShaderHue::createWithTexture(t); },
         Color4B(255, 0, 0, 255), Color4B(0, 0, 0, 0), Rgba(255, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXSpriteShader* sprite = c.make(solidTexture(4, 4, c.picture));
        ASSERT_NE(sprite, nullptr);
        sprite->setMaskTexture(solidTexture(4, 4, c.mask));
        // OpenGL reports -1 for a uniform that the linked program does not have, so this shows
        // that the mask really is an input of the shader.
        EXPECT_NE(sprite->getMaskLocation(), -1);
        // Hue, traced: blue has luminance 0.11 and the red picture 0.3, so 0.19 is added to every
        // channel, giving (0.19, 0.19, 1.19). Pulling that back to a maximum of 1 around 0.3
        // leaves 0.3 - 0.11 x 0.7 / 0.89 = 0.21, which is 54. The tolerance of 2 covers the
        // rounding in such steps.
        EXPECT_COLOR_NEAR(show(sprite).at(2, 2), c.expected, 2);
    }
}

TEST_F(QXEffectSpriteTest, HslColouringTakesTheMaskHueAndScalesLightness) {
    QXSpriteShaderColorHSL* sprite =
        QXSpriteShaderColorHSL::createWithTexture(solidTexture(4, 4, Color4B(128, 128, 128, 255)));
    ASSERT_NE(sprite, nullptr);
    sprite->setMaskColor(Color3B(0, 255, 0));
    // The grey picture has lightness 0.502. At full saturation the largest channel is 1 and the
    // smallest 2 x 0.502 - 1 = 0.004, hence 255 and 1.
    EXPECT_COLOR_NEAR(show(sprite).at(1, 1), Rgba(1, 255, 1, 255), 2);
    sprite->setLuminosityScale(0.5f);  // lightness 0.25
    // Below a lightness of 0.5 the largest channel is twice the lightness, 0.502 or 128, and the
    // smallest is 0. The scale applies to the picture's lightness, not to the mask's.
    EXPECT_COLOR_NEAR(show(sprite).at(1, 1), Rgba(0, 128, 0, 255), 2);
    sprite->setSaturationScale(0.0f);  // grey at that lightness
    EXPECT_COLOR_NEAR(show(sprite).at(1, 1), Rgba(64, 64, 64, 255), 2);
}

// Each output pixel averages the mosaic x mosaic block of texels behind it.
TEST_F(QXEffectSpriteTest, MosaicAveragesEachBlockOfTexels) {
    // 4 x 4 texels, rows top to bottom; value = 16 * (4 * row + column).
    std::vector<uint8_t> rgba;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The last texel gets 16 x 15 = 240, so all values fit in a byte and no two texels are
            // equal.
            auto v = static_cast<uint8_t>(16 * (4 * row + column));
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    QXSpriteShaderMosaic* sprite = QXSpriteShaderMosaic::createWithTexture(texture(4, 4, rgba));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getMosaic(), 12.0f);
    sprite->setMosaic(0);  // ignored
    EXPECT_FLOAT_EQ(sprite->getMosaic(), 12.0f);
    sprite->setMosaic(2);
    PixelBuffer frame = show(sprite, 10, 10);
    testing_support::dumpPng(frame, "qxeffect_mosaic");
    // Screen y grows upwards: texture rows 0-1 are the top two pixel rows (y 12, 13).
    auto block = [](int row, int column) {  // average of the block's four values
        int sum = 0;
        for (int r = row; r < row + 2; ++r)
            for (int c = column; c < column + 2; ++c) sum += 16 * (4 * r + c);
        return static_cast<uint8_t>(sum / 4);
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // 3 - y turns the screen row into a texture row, and the integer division by 2 and
            // multiplication by 2 round down to the first texel of the block: y = 0 is row 3, in
            // the block that starts at row 2.
            const uint8_t v = block((3 - y) / 2 * 2, x / 2 * 2);
            EXPECT_COLOR_NEAR(frame.at(10 + x, 10 + y), Rgba(v, v, v, 255), 1) << x << "," << y;
        }
    // A block larger than the texture averages what there is.
    sprite->setMosaic(12);
    // The mean of 0 to 15 is 7.5, times 16 is 120. Texels outside the picture must not count, or
    // the result would be darker.
    EXPECT_COLOR_NEAR(show(sprite, 10, 10).at(10, 10), Rgba(120, 120, 120, 255), 1);
}

TEST_F(QXEffectSpriteTest, QuickBlurSpreadsOneTexelByTheGaussianWeights) {
    std::vector<uint8_t> rgba(5 * 5 * 4, 0);
    // Alpha is the fourth byte of each texel. With every texel opaque, the blur changes only the
    // colour channels.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // opaque black
    // Row 2, column 2 of a 5 x 5 picture. The middle is the same counted from the top or the
    // bottom, so the row order does not matter here.
    uint8_t* centre = &rgba[(2 * 5 + 2) * 4];
    centre[0] = centre[1] = centre[2] = 255;
    QXSpriteShaderBlurQuick* sprite = QXSpriteShaderBlurQuick::createWithTexture(texture(5, 5, rgba));
    ASSERT_NE(sprite, nullptr);
    PixelBuffer frame = show(sprite, 10, 10);
    // The weights are 1 2 1, 2 4 2, 1 2 1 with a sum of 16, so the white texel keeps 255 x 4 / 16
    // = 64 of itself.
    EXPECT_COLOR_NEAR(frame.at(12, 12), Rgba(64, 64, 64, 255), 1);  // 4 / 16
    EXPECT_COLOR_NEAR(frame.at(13, 12), Rgba(32, 32, 32, 255), 1);  // 2 / 16
    EXPECT_COLOR_NEAR(frame.at(13, 13), Rgba(16, 16, 16, 255), 1);  // 1 / 16
    // Two texels from the centre, outside the 3 x 3 weights.
    EXPECT_COLOR_NEAR(frame.at(14, 12), Rgba(0, 0, 0, 255), 1);
}

TEST_F(QXEffectSpriteTest, BlurSpreadsOverItsRadiusAndKeepsAFlatPictureFlat) {
    QXSpriteShaderBlur* flat = QXSpriteShaderBlur::createWithTexture(solidTexture(16, 16, Color4B(90, 60, 30, 255)));
    ASSERT_NE(flat, nullptr);
    flat->setBlurSampleNum(1);  // ignored
    flat->setBlurRadius(-2);    // ignored
    // The refused values leave the defaults, 3 samples and a radius of 5.
    EXPECT_FLOAT_EQ(flat->getBlurSampleNum(), 3.0f);
    EXPECT_FLOAT_EQ(flat->getBlurRadius(), 5.0f);
    // Averaging equal colours gives the same colour only if the weights add up to one; this would
    // come out darker or brighter otherwise.
    EXPECT_COLOR_NEAR(show(flat, 8, 8).at(16, 16), Rgba(90, 60, 30, 255), 1);

    std::vector<uint8_t> rgba(21 * 21 * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    uint8_t* centre = &rgba[(10 * 21 + 10) * 4];
    centre[0] = centre[1] = centre[2] = 255;
    QXSpriteShaderBlur* spot = QXSpriteShaderBlur::createWithTexture(texture(21, 21, rgba));
    spot->setBlurRadius(4);
    // Radius 4 in 4 samples is a spacing of one texel; a wider spacing could step over the single
    // white texel.
    spot->setBlurSampleNum(4);  // a sample every texel
    PixelBuffer frame = show(spot, 10, 10);
    testing_support::dumpPng(frame, "qxeffect_blur");
    // The sprite starts at pixel 10 and the white texel is its texel 10, so it lands on pixel 20.
    const uint8_t middle = frame.at(20, 20).r;
    EXPECT_GT(middle, 0);
    // Only bounds are checked, not exact weights: the white must have spread out, yet stay
    // brightest in the middle.
    EXPECT_LT(middle, 40);
    EXPECT_GT(frame.at(23, 20).r, 0);  // within the radius
    EXPECT_LT(frame.at(23, 20).r, middle);
    EXPECT_EQ(frame.at(26, 20).r, 0);  // beyond it
}

TEST_F(QXEffectSpriteTest, ReverseSubtractTakesTheSpriteFromWhatIsBehindAndAddComesBack) {
    // An opaque grey backdrop below both sprites, so that there is something to subtract from.
    scene->addChild(engine::LayerColor::create(Color4B(200, 200, 200, 255), 64, 64), -1);
    // Premultiplied (50, 50, 50) at alpha 128: 25 of colour.
    auto make = [&] {
        return QXSpriteBlendEquation::createWithTexture(solidTexture(4, 4, Color4B(25, 25, 25, 128)));
    };
    QXSpriteBlendEquation* reverse = make();
    reverse->setBlendGlFuncReverseSutract();
    QXSpriteBlendEquation* plain = make();
    reverse->setPosition(10, 10);
    plain->setPosition(30, 10);
    // The order matters: the plain sprite is drawn after the subtracting one, so a blend equation
    // left switched over would spoil its pixels.
    scene->addChild(reverse);
    scene->addChild(plain);
    stepFrames(1);
    PixelBuffer frame = readFrame();
    // destination x (1 - alpha) - source (alpha too: 255 x 0.5 - 128), and after it the usual
    // source + destination x (1 - alpha).
    EXPECT_COLOR_NEAR(frame.at(10, 10), Rgba(75, 75, 75, 0), 2);
    // The same 100 plus 25.
    EXPECT_COLOR_NEAR(frame.at(30, 10), Rgba(125, 125, 125, 255), 2);
}

TEST_F(QXEffectSpriteTest, EffectProgramsAreSharedByNameAndEachSpriteKeepsItsOwnValues) {
    QXSpriteShaderMosaic* a = QXSpriteShaderMosaic::createWithTexture(solidTexture(4, 4, Color4B::WHITE));
    QXSpriteShaderMosaic* b = QXSpriteShaderMosaic::createWithTexture(solidTexture(4, 4, Color4B::WHITE));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getGLProgramState()->getGLProgram(), QXSpriteShaderMosaic::getShader());
    EXPECT_EQ(QXSpriteShader::getShader("mosaic"), QXSpriteShaderMosaic::getShader());
    // The program is shared but the state is not: with a common state, setting the mosaic of one
    // sprite would change the other.
    EXPECT_NE(a->getGLProgramState(), b->getGLProgramState());
    // Greyed and back: the grey look survives a picture change, and un-greying gives the
    // standard program (the mix-in's rule).
    a->setGrayEnabled(true);
    a->initWithTexture(solidTexture(8, 8, Color4B::WHITE));
    // A new texture sets the sprite up again, and the grey program must win over the mosaic one
    // while grey is on.
    EXPECT_EQ(a->getGLProgramState()->getGLProgram(), QXSpriteShaderGray::getShader());
}
