#pragma once
// What the scene base takes from start-up, the scene switch and the report card, gathered in one
// place so that each is a single call here. The scene switch and the report card are set from
// outside (the switch and the card's owner, or a test that records them); while either is unset
// its calls only log.
//
// Main thread only.
#include <functional>
#include <string>

#include "bridge/QXAdsManager.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine

struct SceneBaseLinks {
    // ---- start-up ----
    // The longer window side over the shorter is above 1.7777778.
    static bool isWideScreenDevice();
    // The visible height over the design height (768).
    static float scaleHeight();
    // The Java side's banner size in design units.
    static engine::Size adsSize();
    // The banner at the top or at the bottom.
    static void showAds(bool top);
    // An interstitial at every call.
    static void showChartBoost(QXChartboostLocation location, bool force, bool force2);
    // The scene's registered name (built in: "Game<number>" until the registry is linked).
    static std::string gameName(int gameNumber);
    // Whether a scene is registered under the number (built in: whether a scene switch is set).
    static bool hasScene(int gameNumber);

    // ---- scene switch ----
    static void gotoScene(int gameNumber, void* data, bool fromGame);
    using SceneSwitch = std::function<void(int gameNumber, void* data, bool fromGame)>;
    static void setSceneSwitch(SceneSwitch fn);

    // ---- report card ----
    // A new card for the game whose OK button, once the card has closed, runs onOk. Null when
    // there is no card.
    struct ReportCard {
        std::function<engine::Node*(int gameNumber, std::function<void()> onOk)> create;
        std::function<void(engine::Node* card)> show;
    };
    static engine::Node* createReportCard(int gameNumber, std::function<void()> onOk);
    static void showReportCard(engine::Node* card);
    static void setReportCard(ReportCard card);
};
