#pragma once
// A page indicator: a toolkit layer holding a row of one picture repeated `count` times with
// `spacing` points between them, and a marker picture, hidden until an item is selected, placed
// over the selected one. The layer's content size is the row's. Main thread only.
#include <vector>

#include "toolkit/QXLayer.h"

class QXSprite;

class QXTrackBar : public QXLayer {
public:
    // Null when count < 1 or a picture cannot be loaded.
    static QXTrackBar* create(const char* itemFile, const char* markerFile, int count, float spacing);

    // Shows the marker over item index; an index out of range hides it (-1 then).
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return _selectedIndex; }
    int getItemCount() const { return static_cast<int>(_items.size()); }
    QXSprite* getItem(int index) const;
    QXSprite* getMarker() const { return _marker; }

protected:
    bool initWithFiles(const char* itemFile, const char* markerFile, int count, float spacing);

    std::vector<QXSprite*> _items;  // children
    QXSprite* _marker = nullptr;    // a child
    int _selectedIndex = -1;
};
