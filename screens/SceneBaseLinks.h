#pragma once
// The two calls of the scene base that leave it: the scene switch and the report card. The switch
// is Loading::gotoScene and the card is `PopFinish`, unless one is set (tests record them).
//
// Main thread only.
#include <functional>

namespace engine {
class Node;
}  // namespace engine

struct SceneBaseLinks {
    // ---- scene switch ----
    static void gotoScene(int gameNumber, void* data, bool fromGame);
    using SceneSwitch = std::function<void(int gameNumber, void* data, bool fromGame)>;
    // An empty function puts Loading::gotoScene back.
    static void setSceneSwitch(SceneSwitch fn);

    // ---- report card ----
    // create: a new card for the game whose OK button, once the card has closed, runs onOk (null
    // for no card); show: brings it in.
    struct ReportCard {
        std::function<engine::Node*(int gameNumber, std::function<void()> onOk)> create;
        std::function<void(engine::Node* card)> show;
    };
    static engine::Node* createReportCard(int gameNumber, std::function<void()> onOk);
    static void showReportCard(engine::Node* card);
    static void setReportCard(ReportCard card);
};
