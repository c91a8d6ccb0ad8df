#pragma once
// Fixture for the physics tests: the engine (window, virtual clock), a running scene to hang
// nodes on, and an empty shape loader before and after every test.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "foundation/PhysicsLoader.h"
#include "foundation/SimpleBox2d.h"
#include "support/EngineFixture.h"
#include "toolkit/QXLayer.h"

namespace physics_test {

inline const std::string kShapes = std::string(CLINIC_TEST_DATA_DIR) + "/foundation/physics/shapes.plist";

// A toolkit layer of a size at a position in its parent; it reports its own destruction.
class Layer : public QXLayer {
public:
    static Layer* create(engine::Node* parent, const engine::Vec2& position, const engine::Size& size,
                         bool* destroyed = nullptr) {
        auto* layer = engine::createObject<Layer>();
        layer->setContentSize(size);
        layer->setPosition(position);
        layer->_destroyed = destroyed;
        if (parent) parent->addChild(layer);
        return layer;
    }
    ~Layer() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    bool* _destroyed = nullptr;
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PhysicsLoader::getInstance()->reset();
        scene = runEmptyScene();
    }
    void TearDown() override {
        PhysicsLoader::getInstance()->reset();
        EngineTest::TearDown();
    }

    engine::Scene* scene = nullptr;
};

}  // namespace physics_test
