/*
 * Fills one layout as either a single-button notice or a yes/no question, and can refill it
 * between shows. init wires the buttons once; updateData then only picks which of them are
 * visible. The ok, no and close handlers go straight to close, while yes runs its own callback
 * first, so a yes runs both callbacks, sure before close. The base's up and ready flags play no
 * part, as show goes through showLayout.
 */
#include "screens/popups/PopDialog.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "foundation/SimpleHtmlParse.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using namespace engine;

PopDialog* PopDialog::create(int buttons, const std::string& text, const std::string& iconFile, int hearts) {
    return createObject<PopDialog>(buttons, text, iconFile, hearts);
}

bool PopDialog::init(int buttons, const std::string& text, const std::string& iconFile, int hearts) {
    if (!initLayerJson(kLayout)) return false;
    swallowWholeWindow();
    QXLayerJson* layout = _layout.get();
    auto closeZero = [this](Node*, QXTouchEvent*) { close(0); };
    layout->setSubNodeOnClick("yes", [this](Node*, QXTouchEvent*) { onSureBtnClicked(); }, 2, 0, true);
    layout->setSubNodeOnClick("no", closeZero, 2, 0, true);
    layout->setSubNodeOnClick("ok", closeZero, 2, 0, true);
    layout->setSubNodeOnClick("close", closeZero, 2, 0, true);
    if (Node* close = layout->getSubNode("close")) close->setVisible(false);
    // Taken before updateData moves the label. The drop is measured from this position each time,
    // so refills do not add up: from y 300, an icon gives 230, and a refill without one gives 300
    // again.
    if (Label* label = layout->getSubLabel("text")) _textPosition = label->getPosition();
    if (!initDialog()) return false;
    updateData(buttons, text, iconFile, hearts);
    return true;
}

void PopDialog::updateData(int buttons, const std::string& text, const std::string& iconFile, int hearts) {
    QXLayerJson* layout = _layout.get();
    Label* label = layout->getSubLabel("text");
    QXSprite* icon = layout->getSubSprite("icon");
    const bool withIcon = !iconFile.empty();
    if (icon) {
        icon->setVisible(withIcon);
        if (withIcon) icon->loadSpriteTexture(iconFile, false, true);
    }
    if (label) label->setPosition(_textPosition - Vec2(0, withIcon ? kIconTextDrop : 0));

    if (QXSprite* heart = layout->getSubSprite("heart")) {
        // 9 hearts hide the heart; 10 show it with the text 10.
        heart->setVisible(hearts >= kMinHearts);
        if (hearts >= kMinHearts)
            if (Label* count = layout->getSubLabel("heartLb")) count->setString(stringFormat("%d", hearts));
    }

    if (label) label->setHorizontalAlignment(TextHAlignment::CENTER);
    if (Node* close = layout->getSubNode("close")) close->setVisible(false);
    const bool single = buttons == 0;
    if (Node* ok = layout->getSubNode("ok")) ok->setVisible(single);
    if (Node* yes = layout->getSubNode("yes")) yes->setVisible(!single);
    if (Node* no = layout->getSubNode("no")) no->setVisible(!single);
    SimpleHtmlParse::formatLabelWithColor(label, text);
}

void PopDialog::show() { showLayout(kStyle, nullptr); }

void PopDialog::close(int) {
    // Tested before the callback, so that a tap while the popup is already closing does not run it
    // again.
    if (!canClose()) return;
    run(_closeCallback);
    HVModalDialogEx::close(kStyle);
}

void PopDialog::onSureBtnClicked() {
    run(_sureCallback);
    close(0);
}
