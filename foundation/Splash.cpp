/*
 * Swaps the splash for the home page in two steps. The end of the enter transition schedules the
 * first, which builds the home page's scene; the second replaces the running scene and reports to
 * Java, at once or after the time still missing. _nextScene carries the built scene from one step
 * to the other.
 */
#include "foundation/Splash.h"

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"

using engine::Director;

engine::Scene* Splash::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (Splash* layer = create()) scene->addChild(layer);
    return scene;
}

Splash* Splash::create() { return engine::createObject<Splash>(); }

Splash::~Splash() = default;

bool Splash::init() {
    if (!engine::Layer::init()) return false;
    _creationMs = QXUtilsHelpers::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    scheduleOnce(schedule_selector(Splash::onCreateNextScene), 0);
}

void Splash::onCreateNextScene(float) {
    // The home page's own factory: the scene with a null data pointer, initialised, autoreleased.
    PLoader* loader = PLoader::getLoader(GameNumberHomePage);
    engine::Node* homePage = loader && loader->getCreateSceneSelector() ? loader->getCreateSceneSelector()(nullptr)
                                                                        : nullptr;
    if (!homePage) {
        // Nothing to hand over to: the splash stays.
        qxBridgeLog(__func__, "the home page could not be built");
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(homePage);
    // Held here because the hand-over may come seconds later, and the new scene has to live until
    // then.
    _nextScene = scene;
    // Layer made at 10000, build finished at 11200: 10000 + 3000 - 11200 leaves 1800 ms, scheduled
    // as 1.8 s. A build slower than 3000 ms gives a negative rest and swaps at once.
    const int64_t remainingMs = _creationMs + kMinimumShowMs - QXUtilsHelpers::millisecond();
    if (remainingMs > 0)
        scheduleOnce(schedule_selector(Splash::onGotoNextScene), static_cast<float>(remainingMs) / 1000.0f);
    else
        onGotoNextScene(0);
}

void Splash::onGotoNextScene(float) {
    if (!_nextScene) return;
    Director::getInstance()->replaceScene(_nextScene.get());
    QXJavaBridge::callaction_void(QX_ACTION_SPLASH_DONE, "");
    _nextScene = nullptr;
}
