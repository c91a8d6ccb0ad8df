/*
 * Sends a scene change or a report card to a replacement when one is set, and to Loading or
 * PopFinish otherwise. Both replacements sit in function-local statics built at first use, so a
 * setter works even during static initialisation.
 */
#include "screens/SceneBaseLinks.h"

#include "foundation/Loading.h"
#include "screens/popups/PopFinish.h"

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
    PopFinish* card = PopFinish::create(gameNumber);
    if (card) card->setOkBtnCallback(std::move(onOk));
    return card;
}

void SceneBaseLinks::showReportCard(engine::Node* card) {
    if (!card) return;
    // create and show are tested separately: with only create replaced, a card that is not a
    // PopFinish reaches the cast below and nothing is shown.
    if (reportCard().show) {
        reportCard().show(card);
    } else if (auto* finish = dynamic_cast<PopFinish*>(card)) {
        finish->show();
    }
}

void SceneBaseLinks::setReportCard(ReportCard card) { reportCard() = std::move(card); }
