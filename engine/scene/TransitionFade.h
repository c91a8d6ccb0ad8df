#pragma once
// The colour fade of a scene switch: the running scene fades out into a colour in the first half
// of the duration, the new scene fades in from it in the second half, and then the new scene
// runs on its own. Main thread only.
//
//     Director::getInstance()->replaceScene(TransitionFade::create(0.8f, next, Color3B::WHITE));
//
// A transition is a scene that takes the outgoing scene down itself (the Director leaves it to
// it): at its start the outgoing scene gets onExitTransitionDidStart and the incoming scene
// onEnter; both keep running while the fade plays (the outgoing one is shown in the first half,
// the incoming one in the second); at its end the transition asks the Director to run the incoming
// scene, the outgoing scene gets onExit (and its cleanup, unless it stays on the scene stack
// under a pushed fade) and the incoming scene onEnterTransitionDidFinish. Touches are swallowed while the fade plays; other events flow.
// A transition replaced before its end takes both scenes down with it; so does one replaced in the
// frame of its hand-over, whichever comes first in that frame: the switch asked for last wins.
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {

class EventListenerTouchOneByOne;
class LayerColor;

class TransitionFade : public Scene {
public:
    // Null for a null scene or the scene already running.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

    TransitionFade();
    ~TransitionFade() override;
    virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    bool isTransition() const override { return true; }
    Scene* getInScene() const { return _inScene.get(); }
    Scene* getOutScene() const { return _outScene.get(); }
    float getDuration() const { return _duration; }
    const Color3B& getColor() const override { return _color; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    void hideOutShowIn();
    void finish();

    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;  // null when nothing ran before
    float _duration = 0;
    Color3B _color;
    LayerColor* _layer = nullptr;  // child
    bool _finished = false;        // the incoming scene was handed to the Director
    RefPtr<EventListenerTouchOneByOne> _touchBlocker;
};

}  // namespace engine
