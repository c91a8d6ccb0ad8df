/*
 * Scrolls a strip of entries inside a fixed window by moving the whole layer along one axis: to
 * the left in a horizontal strip, upwards in a vertical one. Entries come from children already in
 * place (initWithSubNodes) or from items the layer lays out itself (initWithItems); both record
 * the layer's position at that moment as the start from which limits and pages are counted, and
 * onEnter then shows the first page. A drag runs through doEventTouchAble, doEventWillMoveTo and
 * doEventMoveEnded, which hands its distance and time to updateScrollPosition for a page turn,
 * fling or settle. Later changes of the entries end in refreshScrollContent, which brings
 * positions, tags, content length and page count back in line with the item list.
 */
#include "toolkit/QXScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Touch.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

// How fast the content follows the finger beyond an end: the further out, the slower.
constexpr float kRubberBand = 50;
// A fling or bounce goes this far beyond the end before settling back.
constexpr float kBounceOvershoot = 50;
// A paged layer turns the page for a drag beyond this.
constexpr float kPageTurnDistance = 100;
// A release counts as a fling within this (milliseconds) ...
constexpr int64_t kFlingMaxMs = 299;
// ... after a drag beyond this (points).
constexpr float kFlingMinDistance = 30;
// Seconds between the call of resumeScroll and the moment the layer reacts again.
constexpr float kResumeDelay = 0.1f;
constexpr const char* kResumeKey = "QXScrollLayerResume";

}  // namespace

// Shared by the scroll layers: its value ends the schedule key of an animated insert or remove, so
// two such changes within 0.2 seconds keep separate pending refreshes.
int QXScrollLayer::s_scheduleNo = 0;

// ---------------------------------------------------------------- QXScrollItem

QXScrollItem* QXScrollItem::create(QXBase* content, float width, float height) {
    return createObject<QXScrollItem>(content, width, height);
}

// Stacks the images centred on one layer of the entry's size. A file whose sprite cannot be made
// is skipped; null is returned when that leaves no sprite at all.
QXScrollItem* QXScrollItem::create(const std::vector<std::string>& files, float width, float height, bool lazy) {
    QXLayer* layer = QXLayer::create();
    if (!layer) return nullptr;
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    layer->setContentSize(Size(width, height));
    bool any = false;
    for (const std::string& file : files) {
        // A lazy sprite starts without its image; lazyLoadPage asks the entry to load once its
        // page comes near.
        QXSprite* sprite = lazy ? QXSprite::spriteWithoutLoad(file) : QXSprite::create(file, true);
        if (!sprite) continue;
        sprite->setPosition(width / 2, height / 2);
        layer->addChild(sprite);
        any = true;
    }
    if (!any) return nullptr;
    return create(layer, width, height);
}

// Holds the same object twice, as toolkit object and as engine node. Refusing a missing one here
// is what lets the scroll layer use getContentBase and getContentNode without checks.
bool QXScrollItem::init(QXBase* content, float width, float height) {
    if (!content || !content->nodeInstance()) return false;
    _content = content;
    _node = content->nodeInstance();
    _width = width;
    _height = height;
    return true;
}

// ---------------------------------------------------------------- construction

QXScrollLayer::QXScrollLayer() {
    // Dragging is on but the layer's own click is off: clicks belong to the entries. The direction
    // is left to the horizontal and vertical subclasses.
    setMoveAble(true);
    setClickAble(false);
    setRelativeMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
}

// The click callbacks of the entries capture this layer, and an entry's content may be held
// elsewhere and outlive it, so they are cleared first.
QXScrollLayer::~QXScrollLayer() {
    for (const auto& item : _items) detachItemCallbacks(item.get());
}

QXHScrollLayer* QXHScrollLayer::create() { return createObject<QXHScrollLayer>(); }

QXHScrollLayer::QXHScrollLayer() {
    setHorizontalMove(true);
    setVerticalMove(false);
}

QXVScrollLayer* QXVScrollLayer::create() { return createObject<QXVScrollLayer>(); }

QXVScrollLayer::QXVScrollLayer() {
    setHorizontalMove(false);
    setVerticalMove(true);
}

// Works on a copy: the scrolling coordinate is replaced and the other one kept, so scroll code
// written once serves both directions.
Vec2 QXScrollLayer::withAxis(Vec2 v, float value) const {
    if (isHScrollbox()) {
        v.x = value;
    } else {
        v.y = value;
    }
    return v;
}

// The lengths measured by this class already include the layer's scale, so they compare directly
// with the window and with positions in the parent.
float QXScrollLayer::contentLength() const {
    return isHScrollbox() ? _scrollContentSize.width : _scrollContentSize.height;
}

void QXScrollLayer::updatePageCount() {
    const float window = windowLength();
    if (window <= 0) {
        _pageCount = 0;
        return;
    }
    const float n = contentLength() / window;
    const float whole = std::floor(n);
    // A remainder of up to 5% of a window gets no page of its own: 610 over a window of 300 is
    // 2.03 and gives 2 pages, 620 is 2.07 and gives 3.
    _pageCount = whole + (n - whole > 0.05f ? 1 : 0);
}

// ---------------------------------------------------------------- building

void QXScrollLayer::initWithSubNodes(bool clip) {
    _builtFromChildren = true;
    _scrollRect = getBoundingBox();
    if (clip) setClipArea(_scrollRect, true);
    _touchRect = _scrollRect;
    setCustomizeTouchRect(_touchRect, false);

    _selectedItem = -1;
    _previousSelectedItem = -2;
    for (const auto& item : _items) detachItemCallbacks(item.get());
    _items.clear();

    const bool horizontal = isHScrollbox();
    // Sorts a copy by position, leaving the layer's own child order alone. Entries run from left
    // to right, or after the reversal below from top to bottom, since y grows upwards.
    std::vector<Node*> sorted = getChildren();
    std::stable_sort(sorted.begin(), sorted.end(), [horizontal](const Node* a, const Node* b) {
        return horizontal ? a->getPositionX() < b->getPositionX() : a->getPositionY() < b->getPositionY();
    });
    if (!horizontal) std::reverse(sorted.begin(), sorted.end());

    const Size& size = getContentSize();
    float largestRight = 0;
    float smallestBottom = 99999;
    Node* prev = nullptr;
    for (size_t i = 0; i < sorted.size(); ++i) {
        Node* child = sorted[i];
        QXBase* base = QXBase::convertToQXBase(child);
        if (!base) continue;
        Node* next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
        // An entry must let touches through, or a drag that begins on it would not reach the
        // layer.
        base->setTouchSwallowsTouches(false);
        // With a priority set on the layer, its entries get the value one below; 0 leaves the
        // entries' own priorities as they are.
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);

        // Each entry reaches half way into the gaps to its neighbours.
        const Rect own = child->getBoundingBox();
        // Example for a horizontal strip: children at 10..110 and 130..230 get the cells 0..120
        // and 120..230. The cells join without holes, so the summed widths in getPageItems match
        // the real places of the children.
        float width = 0;
        float height = 0;
        if (horizontal) {
            const float start = prev ? prev->getBoundingBox().getMaxX() +
                                           (own.getMinX() - prev->getBoundingBox().getMaxX()) * 0.5f
                                     : 0;
            const float end = next ? own.getMaxX() + (next->getBoundingBox().getMinX() - own.getMaxX()) * 0.5f
                                   : own.getMaxX();
            width = end - start;
            height = size.height;
            largestRight = std::max(largestRight, own.getMaxX());
        } else {
            const float start = prev ? prev->getBoundingBox().getMinY() -
                                           (prev->getBoundingBox().getMinY() - own.getMaxY()) * 0.5f
                                     : size.height;
            const float end = next ? own.getMinY() - (own.getMinY() - next->getBoundingBox().getMaxY()) * 0.5f
                                   : own.getMinY();
            width = size.width;
            height = start - end;
            smallestBottom = std::min(smallestBottom, own.getMinY());
        }
        if (QXScrollItem* item = QXScrollItem::create(base, width, height)) {
            // The tag is the entry's index, read before the item is appended.
            child->setTag(static_cast<int>(_items.size()));
            _items.emplace_back(item);
        }
        prev = child;
    }

    if (horizontal) {
        // The horizontal length runs from 0 to the rightmost edge. The vertical one is the window
        // plus what hangs below the layer's bottom edge: a window of 400 with the lowest child
        // ending at -200 gives 600 at scale 1.
        _scrollContentSize = Size(largestRight * getScaleX(), _scrollRect.size.height);
    } else {
        _scrollContentSize = Size(_scrollRect.size.width, _scrollRect.size.height + (-smallestBottom) * getScaleY());
    }
    // Forgets a length given through setScrollContentLength, as the children have just been
    // measured.
    _contentLengthSet = false;
    // The origin of limits and page positions. Moving the layer afterwards counts as scrolling,
    // not as moving the strip.
    _firstPagePosition = getPosition();
    updatePageCount();
    _currentPage = _previousPage = 0;
    _firstPageLoaded = false;
}

// Builds the strip from items, which the layer adds as children and lays out itself. The scroll
// rectangle is in the parent's coordinates and also gives the layer its position and size.
bool QXScrollLayer::initWithItems(const std::vector<QXScrollItem*>& items, const Rect& scrollRect,
                                  const Rect& touchRect, bool clip, const Color3B& backgroundColor,
                                  uint8_t backgroundOpacity, bool lazyPageLoading, bool selectOnClick, float itemGap) {
    // Without the anchor point the position is the lower left corner, so the layer starts exactly
    // on the scroll rectangle.
    setIgnoreAnchorPointForPosition(true);
    setPosition(scrollRect.origin);
    setContentSize(scrollRect.size);
    _scrollRect = scrollRect;
    // A touch rectangle without area means that touches count in the scroll rectangle.
    _touchRect = touchRect.size.width > 0 && touchRect.size.height > 0 ? touchRect : scrollRect;
    setCustomizeTouchRect(_touchRect, false);
    if (clip) setClipArea(scrollRect, true);
    if (backgroundOpacity > 0) {
        LayerColor* background = LayerColor::create(
            Color4B(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundOpacity), scrollRect.size.width,
            scrollRect.size.height);
        if (background) {
            background->setIgnoreAnchorPointForPosition(false);
            // update places the background by the window's centre, which needs a middle anchor.
            background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            // Inside the protected node the background stays out of getChildren and is drawn below
            // children of z 0 and above. It still moves with the layer, which update makes up for
            // through the tag.
            getProtectedNode()->addChild(background, 0, kFixedBackgroundTag);
            lockLayerJsonBackground();
        }
    }
    _lazyPageLoading = lazyPageLoading;
    _selectOnClick = selectOnClick;
    _itemGap = itemGap;
    // Runs before the flag below is set: entries taken over from initWithSubNodes keep their own
    // click callbacks, while those of an earlier initWithItems lose the layer's.
    for (const auto& item : _items) detachItemCallbacks(item.get());
    _items.clear();
    for (QXScrollItem* item : items)
        if (item) attachItem(item, getItemCount());

    _builtFromItems = true;
    _selectedItem = -1;
    _previousSelectedItem = -2;
    _firstPagePosition = getPosition();
    _currentPage = _previousPage = 0;
    _firstPageLoaded = false;
    // Comes last because layout, page count and lazy loading read the entries, the gap and the
    // start position set above.
    refreshScrollContent();
    return true;
}

// Starts the per-frame update that holds tagged backgrounds still; without a protected node there
// is nothing to hold.
void QXScrollLayer::lockLayerJsonBackground() {
    if (hasProtectedNode()) scheduleUpdate();
}

void QXScrollLayer::update(float dt) {
    QXLayer::update(dt);
    if (!hasProtectedNode()) return;
    // The window's centre is fixed in the parent, so its place inside the moving layer is worked
    // out anew in each frame. With the centre at x 150 and the layer dragged from 0 to -100, the
    // background goes to 250 in the layer and still shows at 150.
    const Vec2 centre(_scrollRect.getMidX(), _scrollRect.getMidY());
    const Vec2 inLayer = getParent() ? convertToNodeSpace(getParent()->convertToWorldSpace(centre))
                                     : getParentToNodeTransform().transformPoint(centre);
    for (Node* child : getProtectedNode()->getChildren())
        if (child->getTag() == kFixedBackgroundTag) child->setPosition(inLayer);
}

// ---------------------------------------------------------------- limits and pages

float QXScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float x = _firstPagePosition.x;
        return std::min(x, x - (contentLength() - _scrollRect.size.width)) - _lastSpace;
    }
    return _firstPagePosition.y - _firstSpace;
}

// The opposite end: the start of a horizontal strip, plus the first space, or the end of a
// vertical one, plus the last space.
float QXScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return _firstPagePosition.x + _firstSpace;
    const float y = _firstPagePosition.y;
    return std::max(y, y + contentLength() - _scrollRect.size.height) + _lastSpace;
}

// The result keeps its fraction: start 0, position -450 and window 300 give page 1.5. It is capped
// at the last page but turns negative when the content is pulled beyond its start.
float QXScrollLayer::getPageFromPosition(float position) const {
    const float window = windowLength();
    if (window <= 0) return 0;
    float page = isHScrollbox() ? (_firstPagePosition.x - position) / window : (position - _firstPagePosition.y) / window;
    if (page >= _pageCount) page = _pageCount - 1;
    return page;
}

// A paged layer reports the page last set by showPage, even while the move to it still runs; a
// free one derives it from where the layer is now.
float QXScrollLayer::getCurrentPage() const {
    return _paged ? _currentPage : getPageFromPosition(axisOf(getPosition()));
}

Vec2 QXScrollLayer::getLastPagePosition() const {
    return withAxis(getPosition(), isHScrollbox() ? getMinPosition() : getMaxPosition());
}

// Finds the entries of a page and where the page starts, by adding up the entry lengths. With
// window 300, entries of 100, gap 10 and scale 1, page 1 has entries 3 to 5 and starts at 330.
void QXScrollLayer::getPageItems(float page, int* first, int* last, float* position) const {
    const float window = windowLength();
    const bool horizontal = isHScrollbox();
    const float scale = horizontal ? getScaleX() : getScaleY();
    const float pageEnd = window * (page + 1) - 1;
    int firstIndex = -1;
    int lastIndex = -1;
    // Without an entry on the page, the page's own start.
    float pagePosition = window * page;
    float withGaps = 0;
    float withoutGaps = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        const float length = horizontal ? _items[i]->getWidth() : _items[i]->getHeight();
        const float before = withGaps;
        withGaps += (length + _itemGap) * scale;
        withoutGaps += length * scale;
        // The first entry is the one with more than half its length past the page's start. Gaps
        // are left out of this test but counted in the position, so a page begins at an entry's
        // edge.
        if (firstIndex < 0 && withoutGaps - window * page > length * scale * 0.5f) {
            firstIndex = static_cast<int>(i);
            pagePosition = before;
        }
        if (lastIndex < 0 && pageEnd <= withGaps) lastIndex = static_cast<int>(i);
    }
    if (lastIndex < 0) lastIndex = static_cast<int>(_items.size()) - 1;
    // The sign differs by direction: showPage negates the horizontal value, which makes it the
    // start position less the page's offset, while the vertical value is already the layer's
    // position.
    pagePosition = horizontal ? pagePosition - _firstPagePosition.x : pagePosition + _firstPagePosition.y;
    if (first) *first = firstIndex;
    if (last) *last = lastIndex;
    if (position) *position = pagePosition;
}

// Moves to a page, loads what is near it when lazy, and reports the stop and the page change. The
// stop is reported after the animation, or at once without one.
void QXScrollLayer::showPage(float page, bool async, bool animated) {
    const float lastPage = std::max(0.0f, _pageCount - 1);
    // With scroll animation on, a page out of range stops at the nearest end; with it off, paging
    // wraps round, so the page after the last is page 0.
    if (page < 0) page = _pageScrollAni ? 0 : lastPage;
    if (page >= _pageCount) page = _pageScrollAni ? lastPage : 0;
    _currentPage = page;
    float position = 0;
    getPageItems(page, nullptr, nullptr, &position);
    // Loading starts before the move so that the entries can be ready when they slide in.
    if (_lazyPageLoading) lazyLoadPage(page, async);

    const float target = isHScrollbox() ? -position : position;
    if (_pageScrollAni && animated) {
        runScrollAction(Sequence::create(EaseSineOut::create(MoveTo::create(0.3f, withAxis(getPosition(), target))),
                                         CallFunc::create([this] { doEventScrollStoped(this); })));
    } else {
        setPosition(withAxis(getPosition(), target));
        doEventScrollStoped(this);
    }
    // Called when the move has begun, not when it ends. Showing the same page again stays silent,
    // and so does the first showing of page 0.
    if (page != _previousPage && _onPageChange) {
        _onPageChange(this, static_cast<int>(page), static_cast<int>(_previousPage));
    }
    _previousPage = page;
    _firstPageLoaded = true;
}

// showPage sets the flag tested here, so leaving the stage and coming back keeps the scroll
// position. Both init methods clear it.
void QXScrollLayer::loadFirstPageOnce(bool async, bool animated) {
    if (!_firstPageLoaded) showPage(_currentPage, async, animated);
}

void QXScrollLayer::showLast(bool async, bool animated) {
    if (_paged) {
        showPage(_pageCount - 1, async, animated);
        return;
    }
    setPosition(withAxis(getPosition(), isHScrollbox() ? getMinPosition() : getMaxPosition()));
    // No drag and no time mean no fling, and the position lies on a limit. What remains, while
    // scroll animation is on, is the report of the stop and the lazy loading there.
    updateScrollPosition(0, 0);
}

void QXScrollLayer::showPageAndHideOther(float page) {
    showPage(page, false, false);
    int first = -1;
    int last = -1;
    // Asks for _currentPage instead of the argument, which showPage may have limited or wrapped.
    getPageItems(_currentPage, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i)
        _items[static_cast<size_t>(i)]->getContentNode()->setVisible(i >= first && i <= last);
}

// Covers the page and one neighbour on either side, so a short scroll finds its images present.
// Entries outside are hidden; their textures are not released here.
void QXScrollLayer::lazyLoadPage(float page, bool async) {
    int first = -1;
    int last = -1;
    getPageItems(std::max(0.0f, page - 1), &first, nullptr, nullptr);
    getPageItems(page + 1, nullptr, &last, nullptr);
    if (first < 0) first = 0;
    for (int i = 0; i < getItemCount(); ++i) {
        QXScrollItem* item = _items[static_cast<size_t>(i)].get();
        const bool near = i >= first && i <= last;
        if (near) item->getContentBase()->loadSpriteTexture(async);
        item->getContentNode()->setVisible(near);
    }
}

// ---------------------------------------------------------------- pausing

void QXScrollLayer::pauseScroll() {
    _scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false);
}

// Takes effect after the delay. Pausing switched both directions off, so just the strip's own one
// is switched on again.
void QXScrollLayer::resumeScroll() {
    scheduleOnce(
        [this](float) {
            _scrollPaused = false;
            if (isHScrollbox()) {
                setHorizontalMove(true);
            } else {
                setVerticalMove(true);
            }
            setEnabled(true);
        },
        kResumeDelay, kResumeKey);
}

// ---------------------------------------------------------------- settings

void QXScrollLayer::setIsPageScrollAni(bool on) {
    _pageScrollAni = on;
    setMoveAble(on);
}

// Widens the limits beyond the first and last entry. The layer does not move now; the values count
// from the next reading of the limits.
void QXScrollLayer::setScrollFirstLastSpace(float firstSpace, float lastSpace) {
    _firstSpace = firstSpace;
    _lastSpace = lastSpace;
}

// Fixes the length by hand, in the scaled units of contentLength. The flag keeps
// refreshScrollContent from replacing it with the measured length.
void QXScrollLayer::setScrollContentLength(float length) {
    _scrollContentSize = isHScrollbox() ? Size(length, _scrollContentSize.height) : Size(_scrollContentSize.width, length);
    _contentLengthSet = true;
    updatePageCount();
}

// Also replaces a separate touch rectangle given to initWithItems. The layer and its start
// position stay where they are.
void QXScrollLayer::setScrollRect(const Rect& rect) {
    _scrollRect = rect;
    _touchRect = rect;
    setCustomizeTouchRect(_touchRect, false);
    if (isClipAreaEnabled()) setClipArea(rect, true);
    updatePageCount();
}

void QXScrollLayer::resetScrollRectWithBoundingBox() { setScrollRect(getBoundingBox()); }

void QXScrollLayer::setBackground(QXBase* background) {
    if (_backgroundNode) _backgroundNode->removeFromParentAndCleanup(true);
    _background = background;
    _backgroundNode = background ? background->nodeInstance() : nullptr;
    if (!_backgroundNode) {
        _background = nullptr;
        return;
    }
    // A node can have one parent, so it leaves its old one first; without cleanup its running
    // actions and schedules survive the move.
    _backgroundNode->removeFromParentAndCleanup(false);
    getProtectedNode()->addChild(_backgroundNode.get(), 0, kFixedBackgroundTag);
    lockLayerJsonBackground();
}

// ---------------------------------------------------------------- queries

QXScrollItem* QXScrollLayer::getItem(int index) const {
    if (index < 0 || index >= getItemCount()) return nullptr;
    return _items[static_cast<size_t>(index)].get();
}

QXScrollItem* QXScrollLayer::getItem(const Node* node) const { return getItem(getItemIndex(node)); }

int QXScrollLayer::getItemIndex(const Node* node) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->getContentNode() == node) return static_cast<int>(i);
    return -1;
}

QXScrollItem* QXScrollLayer::getCurrentPageFirstItem() const {
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return getItem(first);
}

// Where the layer must be for this entry to stand at the window's start, held within the limits.
// Entries of 100 with gap 10 put index 2 at the start position minus 220 at scale 1; an index past
// the end counts the whole strip.
float QXHScrollLayer::getItemScrollPosition(int index) const {
    float start = 0;
    for (int i = 0; i < index && i < getItemCount(); ++i) start += _items[static_cast<size_t>(i)]->getWidth() + _itemGap;
    return std::clamp(_firstPagePosition.x - start * getScaleX(), getMinPosition(), getMaxPosition());
}

float QXVScrollLayer::getItemScrollPosition(int index) const {
    float start = 0;
    for (int i = 0; i < index && i < getItemCount(); ++i) start += _items[static_cast<size_t>(i)]->getHeight() + _itemGap;
    // Added, not subtracted: a vertical strip moves up to show later entries.
    return std::clamp(_firstPagePosition.y + start * getScaleY(), getMinPosition(), getMaxPosition());
}

// ---------------------------------------------------------------- the item API

std::vector<Vec2> QXScrollLayer::itemLayoutPositions(float* length) const {
    std::vector<Vec2> positions;
    const bool horizontal = isHScrollbox();
    const Size& size = getContentSize();
    float running = 0;
    for (const auto& item : _items) {
        Node* node = item->getContentNode();
        // Centres the node's box in its cell, whatever its anchor point.
        const Rect box = node->getBoundingBox();
        const Vec2 boxToPosition = node->getPosition() - Vec2(box.getMidX(), box.getMidY());
        Vec2 centre;
        if (horizontal) {
            centre = Vec2(running + item->getWidth() / 2, size.height / 2);
            running += item->getWidth() + _itemGap;
        } else {
            // Filled from the top: in a layer 400 high, entries of 100 with gap 10 have their
            // centres at y 350 and 240.
            centre = Vec2(size.width / 2, size.height - running - item->getHeight() / 2);
            running += item->getHeight() + _itemGap;
        }
        positions.push_back(centre + boxToPosition);
    }
    // The loop adds a gap after the last entry too; it does not belong to the length. Three
    // entries of 100 with gap 10 make 320, not 330.
    if (!_items.empty()) running -= _itemGap;
    if (length) *length = running;
    return positions;
}

void QXScrollLayer::refreshScrollContent() {
    float length = 0;
    const std::vector<Vec2> positions = itemLayoutPositions(&length);
    for (size_t i = 0; i < _items.size(); ++i) {
        Node* node = _items[i]->getContentNode();
        // A slide still running would carry the node away from the place set next.
        node->stopActionByTag(kScrollActionTag);
        node->setPosition(positions[i]);
        // Inserts and removals shift the indices, so the tags are numbered afresh.
        node->setTag(static_cast<int>(i));
    }
    if (!_contentLengthSet) {
        const bool horizontal = isHScrollbox();
        _scrollContentSize = horizontal ? Size(length * getScaleX(), _scrollRect.size.height)
                                        : Size(_scrollRect.size.width, length * getScaleY());
    }
    updatePageCount();
    if (_lazyPageLoading) lazyLoadPage(getCurrentPage(), false);
}

void QXScrollLayer::attachItem(QXScrollItem* item, int index) {
    // An index outside the list inserts at the nearer end, so any large value appends.
    index = std::clamp(index, 0, getItemCount());
    _items.insert(_items.begin() + index, item);
    Node* node = item->getContentNode();
    if (node->getParent() != this) {
        // Detached without cleanup, so that actions running on the content go on under its new
        // parent.
        node->removeFromParentAndCleanup(false);
        addChild(node);
    }
    QXBase* base = item->getContentBase();
    base->setTouchSwallowsTouches(false);
    if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
    // Captures the layer, which is why detachItemCallbacks must run before an item or the layer
    // goes. The index is looked up at the click because it may have changed since, and selection
    // comes first so that the click callback sees the new one.
    base->setOnClick([this](Node* clicked, QXTouchEvent* event) {
        if (_selectOnClick) setSelectedItem(getItemIndex(clicked));
        if (_onItemClick) _onItemClick(clicked, event);
    });
}

void QXScrollLayer::detachItemCallbacks(QXScrollItem* item) {
    // Only entries of the item API got a click callback from this layer.
    if (_builtFromItems && item) item->getContentBase()->setOnClick(nullptr);
}

void QXScrollLayer::insertItem(QXScrollItem* item, int index, bool animated) {
    if (!item) return;
    attachItem(item, index);
    if (!animated) {
        refreshScrollContent();
        return;
    }
    // Content length and page count follow with the refresh after the slide; until then the limits
    // are the old ones.
    slideItemsThenRefresh(item, kInsertItemKey);
}

void QXScrollLayer::removeItem(int index, bool animated) {
    // Keeps the item alive after it is erased from the list, as its node is still needed below.
    RefPtr<QXScrollItem> item = getItem(index);
    if (!item) return;
    detachItemCallbacks(item.get());
    _items.erase(_items.begin() + index);
    if (_selectedItem == index) _selectedItem = -1;
    Node* node = item->getContentNode();
    if (!animated) {
        node->removeFromParentAndCleanup(true);
        refreshScrollContent();
        return;
    }
    // The entry has left the list but stays a child until it has faded; the others close the gap
    // during the same 0.2 seconds.
    node->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(true)));
    slideItemsThenRefresh(nullptr, kRemoveItemKey);
}

void QXScrollLayer::slideItemsThenRefresh(const QXScrollItem* placed, const char* keyPrefix) {
    const std::vector<Vec2> positions = itemLayoutPositions(nullptr);
    for (size_t i = 0; i < _items.size(); ++i) {
        Node* node = _items[i]->getContentNode();
        if (_items[i].get() == placed) {
            // The new entry appears at its place at once while its neighbours make room.
            node->setPosition(positions[i]);
            continue;
        }
        // A second change during a slide replaces the move, so two moves never pull at one node.
        node->stopActionByTag(kScrollActionTag);
        Action* move = node->runAction(MoveTo::create(0.2f, positions[i]));
        move->setTag(kScrollActionTag);
    }
    // Due when the slides end: it sets the exact places, renumbers the tags and measures the
    // content.
    scheduleOnce([this](float) { refreshScrollContent(); }, 0.2f,
                 std::string(keyPrefix) + std::to_string(s_scheduleNo++));
}

// An index without an entry, such as -1, clears the selection: the old entry loses its suffix and
// no other gets one. Choosing the selected entry again reloads nothing.
void QXScrollLayer::setSelectedItem(int index) {
    _previousSelectedItem = _selectedItem;
    _selectedItem = index;
    if (!_hasSelectedSuffix || _previousSelectedItem == _selectedItem) return;
    if (QXScrollItem* previous = getItem(_previousSelectedItem))
        previous->getContentBase()->loadSpriteTextureRemoveSuffix(_selectedSuffix.c_str(), false);
    if (QXScrollItem* selected = getItem(_selectedItem))
        selected->getContentBase()->loadSpriteTextureAddSuffix(_selectedSuffix.c_str(), _selectedExtra.c_str(), false);
}

// A null suffix turns the image change off. Entries keep their present images; the new setting
// counts from the next change of selection.
void QXScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* extra) {
    _hasSelectedSuffix = suffix != nullptr;
    _selectedSuffix = suffix ? suffix : "";
    _selectedExtra = extra ? extra : "";
}

// ---------------------------------------------------------------- touches

bool QXScrollLayer::containsTouchLocation(Touch* touch) {
    if (!touch) return false;
    const Vec2 point = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
    return _touchRect.containsPoint(point);
}

bool QXScrollLayer::doEventTouchAble(Node* node, QXTouchEvent* event) {
    // A settle or page move in progress stops under the finger.
    stopActionByTag(kScrollActionTag);
    // The first step of the coming drag is measured from here.
    _lastTouchPoint = event->point;
    return QXLayer::doEventTouchAble(node, event);
}

// Changes the point the layer is about to move to, so it must act before the base class gets the
// event.
bool QXScrollLayer::doEventWillMoveTo(Node* node, QXTouchEvent* event) {
    const float min = getMinPosition();
    const float max = getMaxPosition();
    if (_limitScroll) {
        // std::clamp needs its lower bound not above the upper one, hence the larger of the two
        // limits.
        event->point = withAxis(event->point, std::clamp(axisOf(event->point), min, std::max(min, max)));
    } else if (event->touch) {
        const Vec2 point = getParent() ? getParent()->convertTouchToNodeSpace(event->touch) : event->touch->getLocation();
        const float step = axisOf(point) - axisOf(_lastTouchPoint);
        // Stored on every move, inside the limits as well; otherwise the first step beyond an end
        // would contain the whole drag up to there.
        _lastTouchPoint = point;
        const float current = axisOf(getPosition());
        if (current < min || current > max) {
            // Beyond an end the content follows the finger ever more slowly.
            const float end = current < min ? min : max;
            // At 50 points beyond the end, a finger step of 10 moves the content 10 * 50 / (50 +
            // 50) = 5 points.
            const float moved = current + step * kRubberBand / (std::fabs(current - end) + kRubberBand);
            event->point = withAxis(event->point, moved);
        }
    }
    return QXLayer::doEventWillMoveTo(node, event);
}

// The base class finishes the drag first; then the layer settles, unless it was paused or disabled
// meanwhile.
void QXScrollLayer::doEventMoveEnded(Node* node, QXTouchEvent* event) {
    QXLayer::doEventMoveEnded(node, event);
    if (isEnabled() && !_scrollPaused) updateScrollPosition(axisOf(event->offsetWorld), event->elapsedMs);
}

void QXScrollLayer::doEventScrollStoped(Node*) {
    if (_onScrollStoped) _onScrollStoped(this);
}

ActionInterval* QXScrollLayer::moveAlongAxis(float duration, float position) const {
    return MoveTo::create(duration, withAxis(getPosition(), position));
}

// Keeps at most one scroll move on the layer; null just stops it. A stopped sequence does not
// reach its final callback, so an interrupted move reports no stop.
void QXScrollLayer::runScrollAction(FiniteTimeAction* move) {
    stopActionByTag(kScrollActionTag);
    if (!move) return;
    move->setTag(kScrollActionTag);
    runAction(move);
}

// Decides what follows a release: d is the drag along the axis, t its time in milliseconds. A
// paged layer turns or returns to its page; a free one flings, comes back from beyond an end, or
// stays.
void QXScrollLayer::updateScrollPosition(float d, int64_t t) {
    if (!_pageScrollAni) return;
    const bool horizontal = isHScrollbox();
    if (_paged) {
        // Dragging the content left (horizontal) or up (vertical) turns to the next page.
        const bool forward = horizontal ? d < -kPageTurnDistance : d > kPageTurnDistance;
        const bool backward = horizontal ? d > kPageTurnDistance : d < -kPageTurnDistance;
        if (forward) {
            showNextPage();
        } else if (backward) {
            showPrevPage();
        } else {
            // Too short a drag slides back to the page it started from.
            showCurrPage(true);
        }
        return;
    }

    const float min = getMinPosition();
    const float max = getMaxPosition();
    const float current = axisOf(getPosition());
    const Size win = Director::getInstance()->getWinSize();
    const float window = horizontal ? win.width : win.height;
    auto stopped = [this] { return CallFunc::create([this] { doEventScrollStoped(this); }); };
    float finalPosition = current;

    if (t >= 1 && t <= kFlingMaxMs && std::fabs(d) > kFlingMinDistance) {
        // A whole-number factor, so quicker drags go further: 60 points in 80 ms give factor 2 and
        // a target 120 points on. The test for t of at least 1 also prevents division by zero.
        const auto factor = static_cast<float>(200 / t);
        const float target = std::clamp(current + factor * d, min - window, std::max(min, max) + window);
        if (target < min || target > max) {
            const float end = target < min ? min : max;
            const float beyond = target < min ? min - kBounceOvershoot : max + kBounceOvershoot;
            // A layer held to its limits must not overshoot, so an empty delay takes the place of
            // the outward move in the sequence.
            FiniteTimeAction* out = _limitScroll ? static_cast<FiniteTimeAction*>(DelayTime::create(0))
                                                 : EaseSineIn::create(moveAlongAxis(0.1f, beyond));
            runScrollAction(Sequence::create(out, EaseSineOut::create(moveAlongAxis(0.3f, end)), stopped()));
            // The resting place, not the overshoot, decides what is loaded below.
            finalPosition = end;
        } else {
            runScrollAction(Sequence::create(EaseSineOut::create(moveAlongAxis(0.3f, target)), stopped()));
            finalPosition = target;
        }
    } else if (current < min || current > max) {
        finalPosition = current < min ? min : max;
        runScrollAction(Sequence::create(EaseSineOut::create(moveAlongAxis(0.2f, finalPosition)), stopped()));
    } else {
        // Nothing to animate, so the stop is reported at once.
        doEventScrollStoped(this);
    }
    // Uses the place where the move will end, so loading begins while it still runs. A place
    // before the start counts as page 0.
    if (_lazyPageLoading) lazyLoadPage(std::max(0.0f, getPageFromPosition(finalPosition)), true);
}

// ---------------------------------------------------------------- stage

void QXScrollLayer::onEnter() {
    QXLayer::onEnter();
    // Places the strip at its current page (page 0 at first) without animation.
    if (_builtFromChildren || _builtFromItems) loadFirstPageOnce(true, false);
}
