#pragma once
// Scroll layers: a QXLayer whose content is dragged along one axis inside a fixed window, with a
// rubber band beyond the ends, a fling on a quick release, a settle back into range and optional
// paging. QXHScrollLayer scrolls horizontally, QXVScrollLayer vertically. Each direct toolkit
// child becomes one entry (QXScrollItem) of the strip; the layout loader builds the strip from the
// children (initWithSubNodes) after reading them.
//
// The scrolling is the mix-in's absolute drag of the layer itself along its axis; the hooks bend
// the drag beyond the ends and decide what a release does. "Position" below is the layer's own
// position along its axis in its parent's space. Limits:
//   horizontal  max = first page x + first space,
//               min = min(first page x, first page x - (content length - window width)) - last space;
//   vertical    min = first page y - first space,
//               max = max(first page y, first page y + content length - window height) + last space.
// Release: a paged layer turns the page for a drag beyond 100 points, else settles on the current
// page; a free layer flings when released 1-299 ms after the touch began with a drag beyond 30
// points (target = position + (200 / ms, as an integer quotient) x drag, at most one window beyond
// the end, bouncing 50 points beyond it), else settles back into range. Settle and page moves run
// under kScrollActionTag; layout backgrounds tagged kFixedBackgroundTag stay still in the window.
//
// The entries hold a reference to their nodes. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "toolkit/QXLayer.h"

namespace engine {
class ActionInterval;
class FiniteTimeAction;
class Touch;
}  // namespace engine

// One entry of the strip: its node and the length it takes.
class QXScrollItem : public engine::Ref {
public:
    static QXScrollItem* create(QXBase* content, float width, float height);
    // An entry whose node is a width x height toolkit layer showing the image files centred, one
    // over the other in order; with lazy, the sprites start deferred (loaded by lazy page loading).
    // Null when no picture could be made.
    static QXScrollItem* create(const std::vector<std::string>& files, float width, float height, bool lazy);

    bool init(QXBase* content, float width, float height);
    QXBase* getContentBase() const { return _content; }
    engine::Node* getContentNode() const { return _node.get(); }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    void setWidth(float width) { _width = width; }
    void setHeight(float height) { _height = height; }

private:
    QXBase* _content = nullptr;
    engine::RefPtr<engine::Node> _node;  // keeps _content alive
    float _width = 0;
    float _height = 0;
};

class QXScrollLayer : public QXLayer {
public:
    using ItemClickCallback = std::function<void(engine::Node*, QXTouchEvent*)>;
    using PageChangeCallback = std::function<void(QXScrollLayer*, int page, int previousPage)>;
    using ScrollStopedCallback = std::function<void(QXScrollLayer*)>;

    // Marks the settle and page moves.
    static constexpr int kScrollActionTag = 3101;
    // Marks the background nodes (in the protected node) that stay fixed in the window.
    static constexpr int kFixedBackgroundTag = 32020;
    // Key prefixes of the one-shot calls that finish animated inserts and removals.
    static constexpr const char* kInsertItemKey = "scrollInsertItemKey";
    static constexpr const char* kRemoveItemKey = "scrollRemoveItemKey";
    // Running number appended to those keys.
    static int s_scheduleNo;

    ~QXScrollLayer() override;

    // ---------------------------------------------------------------- building
    // The strip from the layer's direct toolkit children: the window is the layer's bounding box
    // in its parent's space (clip: drawing is clipped to it), each toolkit child an entry reaching
    // half way to its neighbours (its tag becomes its index), and the current position shows page 0.
    virtual void initWithSubNodes(bool clip);
    // The item API: the entries' nodes become children laid out edge to edge (plus the gap) in
    // the window scrollRect (the layer is moved there); touchRect (zero: the window) is the hit
    // area. A background of the colour and opacity (opacity 0: none) stays fixed in the window.
    // With selectOnClick a click on an entry selects it; every click on an entry reaches the
    // item-click callback.
    virtual bool initWithItems(const std::vector<QXScrollItem*>& items, const engine::Rect& scrollRect,
                               const engine::Rect& touchRect, bool clip, const engine::Color3B& backgroundColor,
                               uint8_t backgroundOpacity, bool lazyPageLoading, bool selectOnClick, float itemGap);
    // Keeps the layout background's children tagged kFixedBackgroundTag centred in the window
    // every frame; nothing without a protected node.
    void lockLayerJsonBackground();

    // ---------------------------------------------------------------- pages
    // Clamped into the pages (with page scroll animation off, wrapping round instead); moves there
    // (animated: 0.3 s sine-out under kScrollActionTag), then reports the page change.
    virtual void showPage(float page, bool async, bool animated);
    void showCurrPage(bool animated) { showPage(_currentPage, true, animated); }
    void showNextPage() { showPage(_currentPage + 1, true, true); }
    void showPrevPage() { showPage(_currentPage - 1, true, true); }
    // showPage (current page) unless the first page was already shown.
    void loadFirstPageOnce(bool async, bool animated);
    // A paged layer shows its last page; a free one jumps to the end of the strip and settles.
    void showLast(bool async, bool animated);
    // Shows the page at once and hides every entry that is not on it.
    void showPageAndHideOther(float page);
    // false: the next enter shows the current page again.
    void setFirstPageLoaded(bool loaded) { _firstPageLoaded = loaded; }
    bool isFirstPageLoaded() const { return _firstPageLoaded; }

    // ---------------------------------------------------------------- pausing
    // Drags do nothing and the layer is disabled until resumeScroll's delayed call (0.1 s later).
    void pauseScroll();
    void resumeScroll();
    bool isScrollPaused() const { return _scrollPaused; }

    // ---------------------------------------------------------------- queries
    // The current page when paged, else the page of the current position.
    float getCurrentPage() const;
    float getPageCount() const { return _pageCount; }
    // The page showing at a position (a float); at or past the count: the last page.
    float getPageFromPosition(float position) const;
    float getMinPosition() const;
    float getMaxPosition() const;
    const engine::Vec2& getFirstPagePosition() const { return _firstPagePosition; }
    // The position showing the end of the strip (the other coordinate unchanged).
    engine::Vec2 getLastPagePosition() const;
    const engine::Rect& getScrollRect() const { return _scrollRect; }
    const engine::Rect& getTouchRect() const { return _touchRect; }
    const engine::Size& getScrollContentSize() const { return _scrollContentSize; }
    const std::vector<engine::RefPtr<QXScrollItem>>& getItems() const { return _items; }
    // Null for an unknown index or node.
    QXScrollItem* getItem(int index) const;
    QXScrollItem* getItem(const engine::Node* node) const;
    int getItemCount() const { return static_cast<int>(_items.size()); }
    // -1 for a node that is not an entry.
    int getItemIndex(const engine::Node* node) const;
    QXScrollItem* getCurrentPageFirstItem() const;
    // The first and last entry of a page and the page's position (see showPage).
    virtual void getPageItems(float page, int* first, int* last, float* position) const;
    // The position that brings the entry's start to the window's start (within the limits).
    virtual float getItemScrollPosition(int index) const = 0;
    // True for the horizontal layer.
    virtual bool isHScrollbox() const = 0;

    // ---------------------------------------------------------------- settings
    bool isPaged() const { return _paged; }
    void setPaged(bool paged) { _paged = paged; }
    bool getIsPageScrollAni() const { return _pageScrollAni; }
    // Also the mix-in's move-able: off, drags and releases do nothing and page changes jump.
    void setIsPageScrollAni(bool on);
    bool isLimitScroll() const { return _limitScroll; }
    // On: drags stay inside the limits and flings do not bounce.
    void setLimitScroll(bool on) { _limitScroll = on; }
    // Extra range before the start and after the end.
    void setScrollFirstLastSpace(float firstSpace, float lastSpace);
    // The scrolled length along the axis (the page count follows).
    void setScrollContentLength(float length);
    // The window and the hit area (both in the parent's space).
    void setScrollRect(const engine::Rect& rect);
    void resetScrollRectWithBoundingBox();
    bool isLazyPageLoading() const { return _lazyPageLoading; }
    void setLazyPageLoading(bool on) { _lazyPageLoading = on; }
    // Loads and shows the entries from the first of the previous page to the last of the next;
    // hides the others.
    virtual void lazyLoadPage(float page, bool async);
    void setOnItemClick(ItemClickCallback callback) { _onItemClick = std::move(callback); }
    void setOnPageChange(PageChangeCallback callback) { _onPageChange = std::move(callback); }
    void setOnScrollStoped(ScrollStopedCallback callback) { _onScrollStoped = std::move(callback); }
    // A node kept fixed in the window behind the entries (in the protected node).
    void setBackground(QXBase* background);
    QXBase* getBackground() const { return _background; }

    // ---------------------------------------------------------------- the item API
    // Animated: the other entries slide to their new places in 0.2 s and the strip is refreshed
    // once they are there.
    void insertItem(QXScrollItem* item, int index, bool animated);
    void addItem(QXScrollItem* item, bool animated) { insertItem(item, getItemCount(), animated); }
    void removeItem(int index, bool animated);
    // Lays the entries out again and recomputes the content length and page count.
    void refreshScrollContent();
    // Selects the entry (its node takes the selected-item suffix, the previous one loses it).
    void setSelectedItem(int index);
    int getSelectedItem() const { return _selectedItem; }
    int getPreviousSelectedItem() const { return _previousSelectedItem; }
    void setSpriteItemSelectedSuffix(const char* suffix, const char* extra);
    float getItemGap() const { return _itemGap; }

    // ---------------------------------------------------------------- hooks
    bool doEventTouchAble(engine::Node* node, QXTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, QXTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, QXTouchEvent* event) override;
    // Calls the scroll-stopped callback.
    virtual void doEventScrollStoped(engine::Node* node);
    // The touch in the parent's space inside the touch rectangle (the window, fixed while the
    // content moves).
    bool containsTouchLocation(engine::Touch* touch) override;
    void onEnter() override;
    void update(float dt) override;

    // The release: d is the drag along the axis (world points), t the milliseconds since the
    // touch began.
    void updateScrollPosition(float d, int64_t t);

protected:
    QXScrollLayer();

    float axisOf(const engine::Vec2& v) const { return isHScrollbox() ? v.x : v.y; }
    engine::Vec2 withAxis(engine::Vec2 v, float value) const;
    float windowLength() const { return isHScrollbox() ? _scrollRect.size.width : _scrollRect.size.height; }
    float contentLength() const;
    void updatePageCount();
    // Runs a move along the axis under kScrollActionTag (stopping the one running first).
    void runScrollAction(engine::FiniteTimeAction* move);
    engine::ActionInterval* moveAlongAxis(float duration, float position) const;
    // Where each entry's node goes for the current entries (the item API's layout).
    std::vector<engine::Vec2> itemLayoutPositions(float* length) const;
    void attachItem(QXScrollItem* item, int index);
    // The animated half of insertItem and removeItem: every entry but placed (put there at once)
    // slides to its new place in 0.2 s, then the strip is refreshed (a one-shot under keyPrefix
    // and the running number).
    void slideItemsThenRefresh(const QXScrollItem* placed, const char* keyPrefix);
    void detachItemCallbacks(QXScrollItem* item);

    bool _lazyPageLoading = false;
    std::vector<engine::RefPtr<QXScrollItem>> _items;
    bool _builtFromChildren = false;
    bool _builtFromItems = false;
    engine::Size _scrollContentSize;
    bool _contentLengthSet = false;
    float _pageCount = 0;
    float _currentPage = 0;
    float _previousPage = 0;
    engine::Rect _scrollRect;
    engine::Rect _touchRect;
    int _selectedItem = -1;
    int _previousSelectedItem = -2;
    float _itemGap = 0;
    QXBase* _background = nullptr;
    engine::RefPtr<engine::Node> _backgroundNode;
    ItemClickCallback _onItemClick;
    PageChangeCallback _onPageChange;
    ScrollStopedCallback _onScrollStoped;
    bool _pageScrollAni = true;
    bool _firstPageLoaded = false;
    std::string _selectedSuffix;
    std::string _selectedExtra;
    bool _hasSelectedSuffix = false;
    bool _scrollPaused = false;
    bool _limitScroll = false;
    engine::Vec2 _firstPagePosition;
    engine::Vec2 _lastTouchPoint;
    float _firstSpace = 0;
    float _lastSpace = 0;
    bool _paged = false;
    bool _selectOnClick = false;
};

class QXHScrollLayer : public QXScrollLayer {
public:
    static QXHScrollLayer* create();
    QXHScrollLayer();
    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) const override;
};

class QXVScrollLayer : public QXScrollLayer {
public:
    static QXVScrollLayer* create();
    QXVScrollLayer();
    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) const override;
};
