/*
 * Lays out a grid of scene items and a Back item, and puts the whole menu in a modal dialog.
 * showMenu creates the menu, wraps it, hands it the dialog and shows it; the items are built
 * before the dialog exists, which is why Back looks it up at click time. Items switch through
 * SceneBaseLinks, so a replaced scene switch also gets these jumps.
 */
#include "screens/TestGameMenu.h"

#include "bridge/ui/HVModalDialog.h"
#include "engine/base/Ref.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/PLoader.h"
#include "screens/SceneBaseLinks.h"

using engine::Vec2;

TestGameMenu* TestGameMenu::create() { return engine::createObject<TestGameMenu>(); }

HVModalDialog* TestGameMenu::showMenu() {
    TestGameMenu* menu = create();
    if (!menu) return nullptr;
    HVModalDialog* dialog = HVModalDialog::create(menu, true);
    menu->setDialog(dialog);
    // Needs a running scene: the dialog becomes its child.
    engine::Director::getInstance()->getRunningScene()->addChild(dialog);
    dialog->show(0);
    return dialog;
}

bool TestGameMenu::init() {
    if (!QXLayer::init()) return false;
    const engine::Size size = getContentSize();
    auto* title = engine::Label::createWithSystemFont("Test Menu", "", 36);
    title->setPosition(Vec2(size.width * 0.5f, size.height - 60));
    addChild(title);
    // Centres the columns: at width 1000, left is 500 - 250 * 3 * 0.5 = 125, and the columns stand
    // at 125, 375, 625 and 875. Scene 6 has index 5, so column 1 of row 1: x 375, 200 below the
    // top.
    const float left = size.width * 0.5f - kColumnStep * (kColumns - 1) * 0.5f;
    for (int n = kFirstScene; n <= kLastScene; ++n) {
        const int index = n - kFirstScene;
        const Vec2 at(left + (index % kColumns) * kColumnStep, size.height - 140 - (index / kColumns) * kRowStep);
        addItem(Common::getGameName(n), at, [n] {
            if (PLoader::getLoader(n)) SceneBaseLinks::gotoScene(n, nullptr, false);
        });
    }
    addItem("Back", Vec2(size.width * 0.5f, 60), [this] {
        if (_dialog) _dialog->close(-1);
    });
    return true;
}

QXLayer* TestGameMenu::addItem(const std::string& text, const Vec2& at, std::function<void()> onClick) {
    QXLayer* item = QXLayer::create();
    item->setContentSize(engine::Size(kColumnStep - 10, kRowStep - 10));
    // With the anchor honoured and set to the middle, the given position is the item's centre; its
    // 240 x 50 size leaves 10 points between neighbours.
    item->setIgnoreAnchorPointForPosition(false);
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(at);
    auto* label = engine::Label::createWithSystemFont(text, "", 28);
    label->setPosition(Vec2(item->getContentSize().width * 0.5f, item->getContentSize().height * 0.5f));
    item->addChild(label);
    item->setOnClick([onClick = std::move(onClick)](engine::Node*, QXTouchEvent*) { onClick(); });
    addChild(item);
    return item;
}
