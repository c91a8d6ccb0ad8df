/*
 * Folds and unfolds buttons around a main button by moving children found by tag. The tag lists
 * hold the order; a fixed button's tag stands in both its full list and its fixed list. A click on
 * the main button goes through toggleMenu to openMenu or closeMenu, and these hand each list to
 * openList or closeList with a step that unfoldSteps works out afresh from the main button's
 * place. Without a main button nothing is laid out, so set it before the menu is entered or
 * opened.
 */
#include "bridge/ui/HVPopupMenu.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "toolkit/QXButton.h"

using namespace engine;

namespace {

// Gives the first match, or -1 when the tag is absent; closeList takes -1 to mean "not fixed".
int indexOf(const std::vector<int>& list, int tag) {
    auto it = std::find(list.begin(), list.end(), tag);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Removes every copy of the tag; std::remove alone would leave the list's length unchanged.
void erase(std::vector<int>& list, int tag) { list.erase(std::remove(list.begin(), list.end(), tag), list.end()); }

}  // namespace

HVPopupMenu* HVPopupMenu::create(ClickCallback callback) { return createObject<HVPopupMenu>(std::move(callback)); }

HVPopupMenu::HVPopupMenu() { setInvisibleBackKey(true); }

bool HVPopupMenu::init(ClickCallback callback) {
    if (!HVToolbar::init(std::move(callback))) return false;
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    setCustomizeTouchRect(Rect(Vec2::ZERO, Director::getInstance()->getWinSize()), true);
    // Sees every touch first-come and lets it through to the buttons and the scene.
    setOnTouchAble([this](Node*, QXTouchEvent*) {
        // closeMenu returns early on a closed menu, so the click callback hears only of touches
        // that really close one.
        if (_autoClose) closeMenu(true, false);
        return false;
    });
    return true;
}

void HVPopupMenu::onEnter() {
    HVToolbar::onEnter();
    // Gives the list buttons their first real place, since addListButton creates them at (0, 0).
    closeLists(true);
}

void HVPopupMenu::onMenuButtonClick(Node* node, QXTouchEvent* event) {
    // Toggles without notifying, because the toolbar's handling below already passes the click on;
    // with true the callback would hear it twice. Toggling first lets the callback see the new
    // isOpened state.
    if (node && node == getButtonByTag(_mainTag)) toggleMenu(false);
    HVToolbar::onMenuButtonClick(node, event);
}

// ---------------------------------------------------------------- buttons

QXButton* HVPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale, const char* suffix1,
                                     const char* suffix2, int z, int touchPriority) {
    _mainTag = tag;
    QXButton* button = addButton(file, x, y, tag, scale, suffix1, suffix2, z, touchPriority);
    if (button) {
        const Size size = button->getContentSize();
        // The size as drawn, which sets the spacing of both lists: a picture 100 wide at scale 0.5
        // counts as 50 and, with a space of 10, gives a row step of 60.
        _mainSize = Size(size.width * button->getScaleX(), size.height * button->getScaleY());
    }
    return button;
}

QXButton* HVPopupMenu::addListButton(std::vector<int>& list, std::vector<int>* fixed, const char* file, int tag,
                                     float scale, const char* suffix1, const char* suffix2, int touchPriority) {
    // The tag is listed even if addButton then returns null; opening and closing skip tags that
    // have no child.
    list.push_back(tag);
    if (fixed) fixed->push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix1, suffix2, 0, touchPriority);
}

QXButton* HVPopupMenu::addHorizontalButton(const char* file, int tag, float scale, const char* suffix1,
                                           const char* suffix2, int touchPriority) {
    return addListButton(_horizontalTags, nullptr, file, tag, scale, suffix1, suffix2, touchPriority);
}

QXButton* HVPopupMenu::addVerticalButton(const char* file, int tag, float scale, const char* suffix1,
                                         const char* suffix2, int touchPriority) {
    return addListButton(_verticalTags, nullptr, file, tag, scale, suffix1, suffix2, touchPriority);
}

QXButton* HVPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale, const char* suffix1,
                                                const char* suffix2, int touchPriority) {
    return addListButton(_horizontalTags, &_fixedHorizontalTags, file, tag, scale, suffix1, suffix2, touchPriority);
}

QXButton* HVPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale, const char* suffix1,
                                              const char* suffix2, int touchPriority) {
    return addListButton(_verticalTags, &_fixedVerticalTags, file, tag, scale, suffix1, suffix2, touchPriority);
}

void HVPopupMenu::removeItem(int tag) {
    if (Node* button = getChildByTag(tag)) {
        if (_opened) {
            // The close runs while the tag is still listed, so this button folds away with the
            // others. That move takes 0.2 s, well within the 0.5 s before the removal.
            closeMenu(true, false);
            button->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(true)));
        } else {
            button->removeFromParentAndCleanup(true);
        }
    }
    // From here on a new opening passes the button over, even while it still waits for its
    // removal.
    for (std::vector<int>* list : {&_horizontalTags, &_verticalTags, &_fixedHorizontalTags, &_fixedVerticalTags})
        erase(*list, tag);
}

void HVPopupMenu::setMainButtonTag(int tag) {
    _mainTag = tag;
    closeLists(true);
}

void HVPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    // The fixed list is left as it is: a fixed tag missing from the new list is no longer placed,
    // as closeList walks only the full list.
    _horizontalTags = tags;
    closeLists(true);
}

void HVPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    _verticalTags = tags;
    closeLists(true);
}

// ---------------------------------------------------------------- opening and closing

HVPopupMenu::Steps HVPopupMenu::unfoldSteps(const QXButton* main) const {
    const Size window = Director::getInstance()->getWinSize();
    // The world position is compared with the window, so the choice holds even when the menu
    // itself is moved within the scene.
    const Vec2 world = main->getPositionWorld();
    Steps steps{Vec2(static_cast<float>(_buttonSpace) + _mainSize.width, 0),
                Vec2(0, static_cast<float>(_buttonSpace) + _mainSize.height)};
    // In a 960 by 640 window, a main button of 80 by 80 at (900, 600) with a space of 10 turns the
    // steps (90, 0) and (0, 90) into (-90, 0) and (0, -90). Exactly in the middle the row goes
    // right and the column up.
    if (world.x > window.width / 2) steps.row.x = -steps.row.x;
    if (world.y > window.height / 2) steps.column.y = -steps.column.y;
    return steps;
}

void HVPopupMenu::openList(const std::vector<int>& tags, const Vec2& step, const QXButton* main) {
    Vec2 position = main->getPosition();
    for (int tag : tags) {
        Node* button = getChildByTag(tag);
        if (!button) continue;
        // Advances only for buttons that exist, so a missing one leaves no gap: from (100, 100)
        // with step (90, 0) the first two land at x = 190 and 280.
        position = position + step;
        // Two moves at once would pull the button to different places. Stopping by tag ends only
        // the menu's own move and spares other actions, such as the delayed removal in removeItem.
        button->stopActionByTag(kMoveActionTag);
        Action* move = Sequence::create(Show::create(), EaseBackOut::create(MoveTo::create(0.2f, position)));
        move->setTag(kMoveActionTag);
        button->runAction(move);
    }
}

void HVPopupMenu::closeList(const std::vector<int>& tags, const std::vector<int>& fixed, const Vec2& step,
                            const QXButton* main, bool immediate) {
    const Vec2 home = main->getPosition();
    int i = 0;
    for (int tag : tags) {
        Node* button = getChildByTag(tag);
        if (!button) continue;
        const int k = indexOf(fixed, tag);
        const bool stays = k >= 0;
        // A fixed button is placed by its rank in the fixed list, not in the full one: with tags
        // {1, 2, 3} and fixed {3}, button 3 opens at three steps from home and closes to one.
        const Vec2 target = stays ? home + step * static_cast<float>(k + 1) : home;
        if (immediate) {
            button->stopActionByTag(kMoveActionTag);
            button->setPosition(target);
            button->setVisible(stays);
            // Puts the list under the main button, earlier buttons above later ones: with the main
            // button at 0 they get -1, -2, -3. Only the immediate close sets this order.
            button->setLocalZOrder(main->getLocalZOrder() - 1 - i);
        } else {
            button->stopActionByTag(kMoveActionTag);
            std::vector<FiniteTimeAction*> steps = {MoveTo::create(0.2f, target)};
            // Hide comes last, so the button stays visible while it slides home.
            if (!stays) steps.push_back(Hide::create());
            Action* move = Sequence::create(steps);
            move->setTag(kMoveActionTag);
            button->runAction(move);
        }
        ++i;
    }
}

void HVPopupMenu::closeLists(bool immediate) {
    const QXButton* main = getButtonByTag(_mainTag);
    if (!main) return;
    const Steps steps = unfoldSteps(main);
    closeList(_horizontalTags, _fixedHorizontalTags, steps.row, main, immediate);
    closeList(_verticalTags, _fixedVerticalTags, steps.column, main, immediate);
}

void HVPopupMenu::openMenu(bool notify) {
    QXButton* main = getButtonByTag(_mainTag);
    if (_opened || !main) return;
    // Set before the notification, so that the callback already finds isOpened true. The event
    // passed on below is null, unlike in a real click.
    _opened = true;
    const Steps steps = unfoldSteps(main);
    openList(_horizontalTags, steps.row, main);
    openList(_verticalTags, steps.column, main);
    main->loadSpriteTextureAddSuffix("_", "opened", false);
    if (notify) notifyClick(main, nullptr);
}

void HVPopupMenu::closeMenu(bool notify, bool immediate) {
    // An immediate close goes on even when the menu is closed, and then also notifies if asked to.
    if (!_opened && !immediate) return;
    _opened = false;
    closeLists(immediate);
    QXButton* main = getButtonByTag(_mainTag);
    if (!main) return;
    main->loadSpriteTextureRemoveSuffix("_", false);
    if (notify) notifyClick(main, nullptr);
}

void HVPopupMenu::toggleMenu(bool notify) {
    if (_opened)
        closeMenu(notify, false);
    else
        openMenu(notify);
}
