/*
 * Checks particle systems loaded from property list files: the settings read, how many particles
 * live, repeatable randomness, stopping and removal, and the picture drawn. Tests that count
 * particles call update by hand with a fixed step, so births and deaths can be worked out in
 * advance; one test leaves the stepping to the scene's scheduler. The endless fountain and the
 * short burst are the shared inputs, and a test that needs other settings changes them after
 * loading. In each update a system emits first and then ages its particles.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using namespace engine;
using testing_support::SceneGlTest;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// The directory is a macro set by the build and joined to the literals at compile time.
std::string fixture(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/scene/" + name; }

constexpr float kDt = 1.0f / 60.0f;

class ParticleTest : public SceneGlTest {};

// The centre of a particle's quad, in the system's space.
Vec2 centreOf(const V3F_C4B_T2F_Quad& q) {
    // Uses opposite corners, so the midpoint is right for a rotated quad too.
    return Vec2((q.bl.vertices.x + q.tr.vertices.x) / 2, (q.bl.vertices.y + q.tr.vertices.y) / 2);
}

}  // namespace

// Later tests do their sums with these values, above all the rate of 50 a second, the life of 1 s
// and the limit of 100, so a change to the file has to be carried over to them.
TEST_F(ParticleTest, GravityFileReadsIntoItsSettings) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("fountain.plist"));
    // A failed load returns null, so the test has to stop here before using the system.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTotalParticles(), 100);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(s->getPositionType(), ParticleSystem::PositionType::FREE);
    EXPECT_FLOAT_EQ(s->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_FLOAT_EQ(s->getLife(), 1.0f);
    EXPECT_FLOAT_EQ(s->getAngle(), 90.0f);
    EXPECT_FLOAT_EQ(s->getAngleVar(), 10.0f);
    EXPECT_FLOAT_EQ(s->getSpeed(), 60.0f);
    EXPECT_FLOAT_EQ(s->getSpeedVar(), 5.0f);
    EXPECT_EQ(s->getGravity(), Vec2(0, -30));
    EXPECT_FLOAT_EQ(s->getRadialAccel(), 2.0f);
    EXPECT_FLOAT_EQ(s->getRadialAccelVar(), 1.0f);
    EXPECT_FLOAT_EQ(s->getTangentialAccel(), 3.0f);
    EXPECT_FLOAT_EQ(s->getTangentialAccelVar(), 1.5f);
    EXPECT_FLOAT_EQ(s->getStartSize(), 8.0f);
    EXPECT_FLOAT_EQ(s->getStartSizeVar(), 2.0f);
    EXPECT_FLOAT_EQ(s->getEndSize(), 4.0f);
    EXPECT_FLOAT_EQ(s->getEndSpin(), 90.0f);
    EXPECT_EQ(s->getStartColor(), Color4F(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(s->getStartColorVar().g, 0.1f);
    EXPECT_EQ(s->getEndColor(), Color4F(0, 0, 1, 0.5f));
    EXPECT_EQ(s->getPosVar(), Vec2(4, 2));
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 50.0f);
    EXPECT_EQ(s->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 8);
}

TEST_F(ParticleTest, RadiusFilesWithEmbeddedPictures) {
    for (const char* file : {"embedded_gzip.plist", "embedded_zlib.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystemQuad* s = ParticleSystemQuad::create(fixture(file));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        EXPECT_FLOAT_EQ(s->getStartRadius(), 40.0f);
        EXPECT_FLOAT_EQ(s->getEndRadius(), 10.0f);
        EXPECT_FLOAT_EQ(s->getRotatePerSecond(), 180.0f);
        EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
        // The named picture does not exist: the embedded one is decoded instead.
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_EQ(s->getTexture()->getPixelsHigh(), 8);
    }
    // Both a file that is absent and one in another format give null rather than an empty system.
    EXPECT_EQ(ParticleSystemQuad::create(fixture("missing.plist")), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create(fixture("font.fnt")), nullptr);  // not a property list
}

TEST_F(ParticleTest, LiveCountFollowsRateAndLife) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("fountain.plist"));
    ASSERT_NE(s, nullptr);
    // 50 a second for 1.01 s lives, stepped at 60 frames a second: the n-th particle is born in the
    // first frame k with n < k / 1.2 and dies after 61 frames.
    s->setLife(1.01f);
    for (int frame = 1; frame <= 33; ++frame) s->update(kDt);
    // 33 / 1.2 = 27.5, so 27 are born and none is old enough to die. Stopping halfway between two
    // births keeps rounding out of the result.
    EXPECT_EQ(s->getParticleCount(), 27);
    for (int frame = 34; frame <= 93; ++frame) s->update(kDt);
    // 93 / 1.2 = 77.5 gives 77 births, and the 27 born by frame 33 have reached their 61st update.
    EXPECT_EQ(s->getParticleCount(), 77 - 27);

    // Endless: still emitting long after; the maximum bounds the count (a frame fills the system,
    // then ages it, so one that dies in that frame leaves its place empty until the next).
    s->setEmissionRate(1000);
    for (int frame = 0; frame < 120; ++frame) s->update(kDt);
    EXPECT_TRUE(s->isActive());
    EXPECT_GE(s->getParticleCount(), 98);
    EXPECT_LE(s->getParticleCount(), 100);
}

TEST_F(ParticleTest, SeededRunsRepeat) {
    auto run = [](long seed) {
        // Seeded before loading, so that whatever the system draws at random from its creation on
        // comes from the same sequence.
        Random::seed(seed);
        ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("fountain.plist"));
        // Spreads the lives, which makes timeToLive and the number alive depend on the generator
        // as well.
        s->setLifeVar(0.5f);
        for (int frame = 0; frame < 90; ++frame) s->update(kDt);
        // Copies only the live particles, which sit at the front of the array; the entries behind
        // them hold nothing to compare.
        return std::vector<Particle>(s->getParticles().begin(), s->getParticles().begin() + s->getParticleCount());
    };
    std::vector<Particle> a = run(11), b = run(11), c = run(12);
    // The loop indexes b by the size of a, so unequal sizes must end the test here.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
    }
    EXPECT_NE(a.front().pos, c.front().pos);
}

TEST_F(ParticleTest, StopResetAndDuration) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("burst.plist"));
    ASSERT_NE(s, nullptr);
    for (int frame = 0; frame < 10; ++frame) s->update(kDt);  // past the 0.1 s duration
    EXPECT_FALSE(s->isActive());
    int alive = s->getParticleCount();
    EXPECT_GT(alive, 0);
    s->update(kDt);
    EXPECT_LE(s->getParticleCount(), alive);  // no new ones
    for (int frame = 0; frame < 20; ++frame) s->update(kDt);
    // 31 updates, a little over half a second, outlast both the emission and the last particle's
    // life.
    EXPECT_EQ(s->getParticleCount(), 0);

    // Reset starts over; the particles alive then vanish at the next update.
    ParticleSystemQuad* endless = ParticleSystemQuad::create(fixture("fountain.plist"));
    for (int frame = 0; frame < 30; ++frame) endless->update(kDt);
    endless->stopSystem();
    EXPECT_FALSE(endless->isActive());
    endless->resetSystem();
    EXPECT_TRUE(endless->isActive());
    EXPECT_FLOAT_EQ(endless->getElapsed(), 0);
    endless->update(kDt);
    // One update at 50 a second emits at most one particle, so the 25 or so from before the reset
    // must be gone.
    EXPECT_LE(endless->getParticleCount(), 1);
}

TEST_F(ParticleTest, SchedulerDrivesAndAutoRemoveTakesItOut) {
    Scene* scene = runEmptyScene();
    // The test's own reference keeps the system readable after it has taken itself out of the
    // scene.
    RefPtr<ParticleSystemQuad> removed(ParticleSystemQuad::create(fixture("burst.plist")));
    RefPtr<ParticleSystemQuad> kept(ParticleSystemQuad::create(fixture("burst.plist")));
    removed->setAutoRemoveOnFinish(true);
    scene->addChild(removed.get());
    scene->addChild(kept.get());
    // Three frames are 0.05 s, still inside the burst's 0.1 s.
    stepFrames(3);
    EXPECT_GT(removed->getParticleCount(), 0);
    stepSeconds(0.5f);
    EXPECT_EQ(removed->getParent(), nullptr);
    // The same burst without the flag runs dry but stays in the scene.
    EXPECT_EQ(kept->getParent(), scene);
    EXPECT_EQ(kept->getParticleCount(), 0);
    EXPECT_FALSE(kept->isActive());
}

TEST_F(ParticleTest, PositionTypesAfterTheEmitterMoves) {
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 expected;  // the particle's place in the system's space after the move
    };
    // Under a parent of scale 2, the system moves 50 points of its parent (100 on screen).
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(-50, 0)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(-50, 0)},
        {ParticleSystem::PositionType::GROUPED, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent(Node::create());
        parent->setScale(2);
        ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("fountain.plist"));
        s->setPositionType(c.type);
        // With all motion switched off, only the emitter's move can shift the particle.
        s->setSpeed(0), s->setSpeedVar(0), s->setGravity(Vec2::ZERO), s->setPosVar(Vec2::ZERO);
        s->setRadialAccel(0), s->setRadialAccelVar(0), s->setTangentialAccel(0), s->setTangentialAccelVar(0);
        s->setTotalParticles(1);
        s->setPosition(Vec2(100, 100));
        parent->addChild(s);
        // 0.05 s at 50 a second is worth two births; the limit of 1 keeps it to a single particle.
        s->update(0.05f);
        ASSERT_EQ(s->getParticleCount(), 1);
        s->setPosition(Vec2(150, 100));
        // Rebuilds the quads after the move while adding next to no age.
        s->update(0.001f);
        // Measured in the system's own space: a particle left behind by a move of 50 to the right
        // appears at -50, and one carried along stays at 0. The parent's scale must not turn this
        // into 100.
        Vec2 at = centreOf(s->getQuads()[0]);
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f) << static_cast<int>(c.type);
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f) << static_cast<int>(c.type);
    }
}

TEST_F(ParticleTest, AllParticlesDrawInOneBatch) {
    useWindow(128, 128);
    ParticleSystemQuad* s = ParticleSystemQuad::create(fixture("fountain.plist"));
    ASSERT_NE(s, nullptr);
    s->setPosition(Vec2(64, 30));
    // Replaces the file's additive blend, under which overlapping particles would sum towards
    // white and spoil the colour check near the source.
    s->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    for (int frame = 0; frame < 60; ++frame) s->update(kDt);
    ASSERT_GT(s->getParticleCount(), 20);
    // Cleared just before drawing, so the figures below belong to this draw alone.
    renderer().resetStats();
    drawAlone(s);
    EXPECT_EQ(renderer().getStats().drawCalls, 1u);
    // Each live particle is one quad of four vertices; unused places in the system must not be
    // sent.
    EXPECT_EQ(renderer().getStats().vertices, static_cast<uint32_t>(s->getParticleCount()) * 4);
    testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "particles_fountain");
    // The fountain rises from its source; nothing lies far below it.
    EXPECT_GT(frame.count([](const testing_support::Rgba& p) { return p.a > 0; }), 100u);
    // Row 5 is 25 pixels below the source at y = 30, far beyond the vertical spread of 2.
    for (int x = 0; x < 128; ++x) EXPECT_EQ(frame.at(x, 5).a, 0) << x;
    // Young particles near the source are still mostly the start colour (red, half green).
    testing_support::Rgba nearSource = frame.at(64, 34);
    EXPECT_GT(nearSource.r, 150);
    EXPECT_LT(nearSource.b, 120);
}
