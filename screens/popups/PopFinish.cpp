/*
 * Fills a report card from a game number and reports its closing through one callback. The number
 * gives the animal, and so the portrait and name, and the disease; updateData turns the message
 * keys into text. init leaves the OK button disabled, show enables it after the stamp and a delay,
 * and a tap disables it again before closing. The callback hangs on the close-done step, so it
 * does not matter which path called close.
 */
#include "screens/popups/PopFinish.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "foundation/Common.h"
#include "foundation/MessageTemplate.h"
#include "toolkit/QXLayerJson.h"

using namespace engine;

namespace {

constexpr int kAnimals = 6;
constexpr const char* kAnimalNames[kAnimals] = {"rabbit", "poodle", "parrot", "dog", "cat", "panda"};
// Disease number of each game 1..12.
constexpr int kDiseases[12] = {5, 1, 7, 9, 8, 4, 2, 1, 6, 9, 3, 4};

bool isGame(int game) { return game >= 1 && game <= 12; }

}  // namespace

// Game 5 gives animal (5 + 1) / 2 = 3, name index 2 and the key p021:parrot. A number outside
// 1..12 gives an empty key and reads no table.
std::string PopFinish::nameKey(int game) {
    return isGame(game) ? stringFormat("p021:%s", kAnimalNames[getAniIdxByGameIdx(game) - 1]) : std::string();
}

// Game 5 reads index 4, which holds 8, and gives p021:08.
std::string PopFinish::diseaseKey(int game) {
    return isGame(game) ? stringFormat("p021:%02d", kDiseases[game - 1]) : std::string();
}

PopFinish* PopFinish::create(int game) { return createObject<PopFinish>(game); }

bool PopFinish::init(int game) {
    if (!initLayerJson(kLayout)) return false;
    swallowWholeWindow();
    _layout->setSubNodeOnClick("button_ok", [this](Node*, QXTouchEvent*) { onOkBtnClicked(); }, 2, 0, true);
    setNodesEnabled({"button_ok"}, false);
    if (!initDialog()) return false;
    updateData(game);
    return true;
}

void PopFinish::updateData(int game) {
    QXLayerJson* layout = _layout.get();
    // Game 0 gives 0 and game 13 gives 7; neither matches a portrait, so all six are hidden.
    const int animal = getAniIdxByGameIdx(game);
    for (int a = 1; a <= kAnimals; ++a)
        if (Node* portrait = layout->getSubNode(stringFormat("report_icon_%02d", a))) portrait->setVisible(a == animal);
    const std::pair<const char*, std::string> texts[] = {
        {"text_name", "p021:name"},      {"text_name_content", nameKey(game)},
        {"text_disease", "p021:diagnosis"}, {"text_disease_content", diseaseKey(game)},
        {"text_result", "p021:treatment"},
    };
    for (const auto& [name, key] : texts)
        if (Label* label = layout->getSubLabel(name)) label->setString(MessageTemplate::textOf(key));
}

void PopFinish::show() {
    showLayout(kStyle, [this] {
        Common::sound.play("Common:stamp");
        _layout->playAnimation("aniIn", false, false, nullptr, nullptr);
        runActionDelay(kOkDelay, [this] { setNodesEnabled({"button_ok"}, true); });
    });
}

void PopFinish::onOkBtnClicked() {
    Common::sound.play("Common:button");
    setNodesEnabled({"button_ok"}, false);
    close(0);
}

void PopFinish::close(int) {
    if (!canClose()) return;
    setOnDialogCloseDone([this](HVModalDialog*) { run(_okCallback); });
    HVModalDialogEx::close(kStyle);
}
