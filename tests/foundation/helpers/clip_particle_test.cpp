/*
 * Checks particle bursts with their effect sounds, and nodes that clip their content to the shape
 * of a picture. Sound results come from the sound table and the recording audio backend, clip
 * results from the pixels of a rendered frame. The pictures are generated by the tests, so their
 * alpha values are known exactly. Cloning is checked on the node tree alone, without drawing a
 * frame.
 */
#include <cmath>
#include <string>

#include "HelpersTest.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "foundation/TZClippingNode.h"
#include "support/Pixels.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSprite.h"

using namespace helpers_test;
using engine::Color4B;
using engine::Vec2;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

using ClipParticleTest = HelpersGlTest;

const Rgba kRed(255, 0, 0, 255);
const Rgba kBlue(0, 0, 255, 255);

}  // namespace

TEST_F(ClipParticleTest, SoundKeyOfAParticleFile) {
    struct Row {
        const char* file;
        const char* key;
    };
    // The key drops the folders and the last extension, so a/b/a.b.plist keeps its inner dot and
    // gives a.b. A path without a folder or without an extension gives an empty key.
    for (const Row& row : {Row{"particles/correct.plist", "Effect:correct"}, Row{"a/b/a.b.plist", "Effect:a.b"},
                           Row{"correct.plist", ""}, Row{"particles/noext", ""}}) {
        EXPECT_EQ(ParticleSystemQuadEx::soundKeyFor(row.file), row.key) << row.file;
    }
}

TEST_F(ClipParticleTest, ABurstPlaysItsEffectSoundOnlyWhenTheTableHasIt) {
    Common::sound.clearAllExcept(std::vector<std::string>{});
    // Puts the particle folder itself on the search path, so that the bare name correct.plist
    // below can be found.
    engine::FileUtils::getInstance()->addSearchPath(kFixtures + "particles", true);
    ASSERT_NE(ParticleSystemQuadEx::create("particles/star.plist", true), nullptr);  // no "Effect:star" row
    ASSERT_NE(ParticleSystemQuadEx::create("correct.plist", true), nullptr);         // a bare name: no key
    // This path has a key with a sound row, but the flag is false, so the record must stay
    // unloaded.
    ASSERT_NE(ParticleSystemQuadEx::create("particles/correct.plist", false), nullptr);
    EXPECT_EQ(Common::sound.getRecord("Effect:correct"), nullptr);
    EXPECT_TRUE(audio().eventsOf(testing_support::RecordingAudioBackend::Kind::Play).empty());

    ASSERT_NE(ParticleSystemQuadEx::create("particles/correct.plist", true), nullptr);
    EXPECT_NE(Common::sound.getRecord("Effect:correct"), nullptr);
    EXPECT_EQ(ParticleSystemQuadEx::create("particles/none.plist", true), nullptr);
}

TEST_F(ClipParticleTest, AnInvertedClipShowsItsContentOnlyOutsideTheShape) {
    // A disk of radius 10 with a ring of alpha 1 around it (threshold 0: still shape), centred in 32 x 32.
    const std::string disk = picture("disk.png", 32, 32, [](int x, int y) {
        // Adding 0.5 measures from the middle of the pixel, and 16 is the middle of the picture.
        const float r = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
        return Color4B(255, 255, 255, r <= 10 ? 255 : r <= 13 ? 1 : 0);
    });
    scene->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255)));
    for (bool inverted : {true, false}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        TZClippingNode* clip = TZClippingNode::create(disk, inverted);
        ASSERT_NE(clip, nullptr);
        EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0);
        clip->setPosition(Vec2(32, 32));
        auto* content = engine::LayerColor::create(Color4B(255, 0, 0, 255), 64, 64);
        // The clip sits at (32, 32), so this offset lays the 64 x 64 red layer exactly over the
        // window.
        content->setPosition(Vec2(-32, -32));
        clip->getContentLayer()->addChild(content);
        scene->addChild(clip);
        stepFrames(1);
        const testing_support::PixelBuffer frame = readFrame();
        testing_support::dumpPng(frame, inverted ? "clip_inverted" : "clip_plain");
        const Rgba inside = inverted ? kBlue : kRed, outside = inverted ? kRed : kBlue;
        EXPECT_EQ(frame.at(32, 32), inside) << "centre";
        // Window pixel (44, 32) is picture pixel (28, 16), about 12.5 from the centre: past the
        // disk at 10 but within the ring at 13.
        EXPECT_EQ(frame.at(32 + 12, 32), inside) << "faint ring";
        EXPECT_EQ(frame.at(2, 2), outside) << "corner of the window";
        EXPECT_EQ(frame.at(32 + 15, 32 + 15), outside) << "corner of the picture";
        // The next pass needs the blue layer bare, or red from this clip would show through its
        // result.
        clip->removeFromParent();
    }
    EXPECT_EQ(TZClippingNode::create("missing.png", true), nullptr);
}

TEST_F(ClipParticleTest, CloneToNodeCopiesTheContentIntoAClipOfTheSpritesPicture) {
    const std::string square = solid("square.png", 10, 10, Color4B(255, 255, 255, 255));
    TZClippingNode* clip = TZClippingNode::create(square, false);
    auto* mark = QXSprite::create(square, true);
    mark->setName("mark");
    clip->getContentLayer()->addChild(mark);
    auto* where = QXSprite::create(square, true);
    where->setPosition(Vec2(12, 14));
    TZClippingNode* copy = clip->cloneToNode(scene, where, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), scene);
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    EXPECT_VEC2_NEAR(copy->getPosition(), 12, 14, 0);
    // The copy owns a separate content layer, and the mark must keep its name to be found there.
    ASSERT_NE(copy->getContentLayer(), clip->getContentLayer());
    EXPECT_NE(copy->getContentLayer()->getChildByName("mark"), nullptr);
    EXPECT_EQ(copy->getContentLayer()->getParent(), copy);
}
