#pragma once
// The first scene. While it shows, it builds the first home page (the scene registered as the
// home page, with no data), and hands over to it without a transition no sooner than 3000 ms
// after the splash layer was made, measured on the engine clock; then it tells the Java side
// that the splash is done (action 14).
//
// Main thread only.
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class Splash : public engine::Layer {
public:
    static constexpr int64_t kMinimumShowMs = 3000;

    // A new engine scene whose only child is a new splash layer.
    static engine::Scene* createScene();
    static Splash* create();

    ~Splash() override;
    // The engine layer's initialiser; notes the creation time.
    bool init() override;
    // Schedules onCreateNextScene once, for the next frame.
    void onEnterTransitionDidFinish() override;

    // Builds the home page's scene and arranges the hand-over.
    void onCreateNextScene(float dt);
    // Replaces the running scene with the home page's scene.
    void onGotoNextScene(float dt);

    int64_t getCreationMs() const { return _creationMs; }
    engine::Scene* getNextScene() const { return _nextScene.get(); }

private:
    int64_t _creationMs = 0;
    engine::RefPtr<engine::Scene> _nextScene;
};
