#include "screens/SceneBaseLinks.h"

#include <algorithm>

#include "bridge/QXUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "foundation/CommonTemplate.h"

namespace {

constexpr float kWideRatio = 1.7777778f;
constexpr float kDesignHeight = 768.0f;

SceneBaseLinks::SceneSwitch& sceneSwitch() {
    static SceneBaseLinks::SceneSwitch fn;
    return fn;
}

SceneBaseLinks::ReportCard& reportCard() {
    static SceneBaseLinks::ReportCard card;
    return card;
}

std::string commonValue(const char* key) {
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->value : std::string();
}

}  // namespace

bool SceneBaseLinks::isWideScreenDevice() {
    engine::Director* director = engine::Director::getInstance();
    engine::Size size = director->getWinSize();
    if (engine::GLView* view = director->getOpenGLView()) size = view->getFrameSize();
    const float shorter = std::min(size.width, size.height);
    if (shorter <= 0) return false;
    return std::max(size.width, size.height) / shorter > kWideRatio;
}

float SceneBaseLinks::scaleHeight() {
    return engine::Director::getInstance()->getVisibleSize().height / kDesignHeight;
}

engine::Size SceneBaseLinks::adsSize() { return QXUtils::getAdsSize('5'); }

void SceneBaseLinks::showAds(bool top) {
    const std::string unit = commonValue("Google:GOOGLE_ADS_ID");
    QXUtils::showAds(unit.c_str(), '5', -2, top ? -1 : -2, 0, 0, static_cast<QXAlignment>(0), engine::Vec2::ZERO);
}

void SceneBaseLinks::showChartBoost(QXChartboostLocation location, bool force, bool force2) {
    QXUtils::showChartboost(1, force, force2, location);
}

std::string SceneBaseLinks::gameName(int gameNumber) { return "Game" + std::to_string(gameNumber); }

bool SceneBaseLinks::hasScene(int gameNumber) { return static_cast<bool>(sceneSwitch()); }

void SceneBaseLinks::gotoScene(int gameNumber, void* data, bool fromGame) {
    if (sceneSwitch()) {
        sceneSwitch()(gameNumber, data, fromGame);
        return;
    }
    engine::logFormat(engine::LogPriority::Warn, "PBase", "no scene switch to go to scene %d", gameNumber);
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
