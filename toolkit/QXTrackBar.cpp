/*
 * Lays out a row of copies of one picture and a marker that moves to the selected item. Selecting
 * needs a successful init, which creates the marker.
 */
#include "toolkit/QXTrackBar.h"

#include "engine/base/Ref.h"
#include "toolkit/QXSprite.h"

QXTrackBar* QXTrackBar::create(const char* itemFile, const char* markerFile, int count, float spacing) {
    return engine::createObjectWith<QXTrackBar>(
        [&](QXTrackBar* bar) { return bar->initWithFiles(itemFile, markerFile, count, spacing); });
}

bool QXTrackBar::initWithFiles(const char* itemFile, const char* markerFile, int count, float spacing) {
    if (!itemFile || !markerFile || count < 1 || !init()) return false;
    _marker = QXSprite::create(markerFile, true);
    if (!_marker) return false;
    float x = 0;
    float height = 0;
    // x is the left edge of the next item. Three items 20 wide with spacing 5 are placed at 10, 35
    // and 60, and the row is 70 wide, since no spacing follows the last.
    for (int i = 0; i < count; ++i) {
        QXSprite* item = QXSprite::create(itemFile, true);
        if (!item) return false;
        const engine::Size size = item->getContentSize();
        item->setPosition(x + size.width / 2, size.height / 2);
        addChild(item, 0);
        _items.push_back(item);
        x += size.width + (i + 1 < count ? spacing : 0);
        height = size.height;
    }
    setContentSize(engine::Size(x, height));
    _marker->setVisible(false);
    addChild(_marker, 1);
    return true;
}

QXSprite* QXTrackBar::getItem(int index) const {
    return index >= 0 && index < getItemCount() ? _items[static_cast<size_t>(index)] : nullptr;
}

// For an index out of range getItem gives null, so the index becomes -1 and the marker is hidden
// without being moved.
void QXTrackBar::setSelectedIndex(int index) {
    QXSprite* item = getItem(index);
    _selectedIndex = item ? index : -1;
    _marker->setVisible(item != nullptr);
    if (item) _marker->setPosition(item->getPosition());
}
