#include "screens/SceneBaseLinks.h"

#include "engine/base/Log.h"
#include "foundation/Loading.h"

namespace {

SceneBaseLinks::SceneSwitch& sceneSwitch() {
    static SceneBaseLinks::SceneSwitch fn;
    return fn;
}

SceneBaseLinks::ReportCard& reportCard() {
    static SceneBaseLinks::ReportCard card;
    return card;
}

}  // namespace

void SceneBaseLinks::gotoScene(int gameNumber, void* data, bool fromGame) {
    if (sceneSwitch()) {
        sceneSwitch()(gameNumber, data, fromGame);
    } else {
        Loading::gotoScene(gameNumber, data, fromGame);
    }
}

void SceneBaseLinks::setSceneSwitch(SceneSwitch fn) { sceneSwitch() = std::move(fn); }

engine::Node* SceneBaseLinks::createReportCard(int gameNumber, std::function<void()> onOk) {
    if (reportCard().create) return reportCard().create(gameNumber, std::move(onOk));
    engine::logFormat(engine::LogPriority::Warn, "PBase", "no report card for game %d", gameNumber);
    return nullptr;
}

void SceneBaseLinks::showReportCard(engine::Node* card) {
    if (card && reportCard().show) reportCard().show(card);
}

void SceneBaseLinks::setReportCard(ReportCard card) { reportCard() = std::move(card); }
