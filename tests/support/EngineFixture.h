#pragma once
// Base fixture for tests that need the engine: a virtual clock, a seeded random source, a window
// of the design size with the fixed-height policy, and a fixed-dt frame stepper.
#include <gtest/gtest.h>

#include "engine/base/Types.h"

namespace engine {
class Scene;
class GLView;
}  // namespace engine

namespace testing_support {

constexpr float kFrameDt = 1.0f / 60.0f;

// Steps the director n frames of dt seconds each (advancing the virtual clock too).
void stepFrames(int n, float dt = kFrameDt);
// Steps whole frames until at least `seconds` have passed.
void stepSeconds(float seconds, float dt = kFrameDt);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the window with one of the given frame size and design resolution policy.
    static engine::GLView* makeView(float frameW, float frameH, float designW = 1363, float designH = 768,
                                    bool fixedHeight = true);
    // A running scene of the window's size (runs it and steps one frame so it has entered).
    engine::Scene* runEmptyScene();
};

}  // namespace testing_support
