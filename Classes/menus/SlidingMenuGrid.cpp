/*
 * Lays buttons out page by page as children and flips pages by moving the whole layer, so that the
 * current page lies at m_origin. A touch is recorded in onTouchBegan, shifts the layer in
 * onTouchMoved, and in onTouchEnded either settles a page or activates the button it began on.
 * Keyboard focus reaches the same page move through revealItem. While a move runs, m_pageMoving
 * refuses touches until StartAgain clears it at the end of the action. A page change is also
 * reported to the indicator, if one is set.
 */
#include "menus/SlidingMenuGrid.h"

#include <algorithm>
#include <cmath>

#include "app/AppGlobals.h"
#include "menus/LevelSceneOne.h"
#include "actions/Action.h"
#include "director/Director.h"
#include "input/EventDispatcher.h"

using eng::Point;

eng::RefPtr<SlidingMenuGrid> SlidingMenuGrid::menuWithArray(const Items& items, int columns, int rows,
                                                            Point position, Point padding) {
    return menuWithArray(items, columns, rows, position, padding, false);
}

eng::RefPtr<SlidingMenuGrid> SlidingMenuGrid::menuWithArray(const Items& items, int columns, int rows,
                                                            Point position, Point padding, bool verticalPaging) {
    auto grid = eng::makeRef<SlidingMenuGrid>();
    if (!grid->initWithArray(items, columns, rows, position, padding, verticalPaging)) return nullptr;
    return grid;
}

SlidingMenuGrid::~SlidingMenuGrid() {
    m_selectedItem = nullptr;
    // The vector and the child list both hold the buttons. Both have to let go before the texture
    // cache is asked, or the images would still count as used.
    m_items.clear();
    removeAllChildrenWithCleanup(true);
    // The buttons' images are the screen's own; free those nothing else shows.
    if (eng::Director::hasInstance()) eng::Director::getInstance()->getTextureCache().removeUnusedTextures();
}

bool SlidingMenuGrid::initWithArray(const Items& items, int columns, int rows, Point position, Point padding,
                                    bool verticalPaging) {
    m_items.clear();
    // Tags count only the buttons that exist: for a list of A, null, B the tags are 1 and 2,
    // without a gap.
    int tag = 1;
    for (const auto& item : items) {
        if (!item) continue; // a button whose image is missing was never made
        item->setTag(tag++);
        addChild(item.get());
        m_items.push_back(item);
    }
    m_touchStart = Point(0, 0);
    m_pageCount = 0;
    m_currentPage = 0;
    m_padding = padding;
    m_origin = position;
    m_swiping = false;
    m_swipeOnMenuOnly = false;
    m_swipeDeadZone = 100;
    m_verticallyPaged = verticalPaging;
    m_animationTime = 1;
    m_touchActive = 0;

    // Columns or rows below one would never complete a page; treat them as one.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // At least 1 after the clamping above, so pageOf can divide by it.
    m_perPage = columns * rows;
    if (m_verticallyPaged)
        buildGridVertical(columns, rows);
    else
        buildGrid(columns, rows);
    // The buttons were placed while the grid stood at (0, 0): their positions are the
    // grid's own.
    setPosition(m_origin);
    return true;
}

// m_pageCount doubles as the index of the page being filled. With 4 x 2 buttons per page, index 13
// lands on page 1, row 1, column 1: one scene width plus one padding to the right.
void SlidingMenuGrid::buildGrid(int columns, int rows) {
    const float sceneWidth = eng::Director::getInstance()->getWinSize().width;
    int col = 0, row = 0;
    m_pageCount = 0;
    for (const auto& item : m_items) {
        const float page = float(m_pageCount);
        item->setPosition(Point(float(col) * m_padding.x + page * sceneWidth,
                                -page * 18.0f * mYOffsetFactor - float(row) * m_padding.y));
        if (++col == columns) {
            col = 0;
            if (++row == rows) {
                row = 0;
                // Counts a page only when its last place is filled: 24 buttons at 8 per page give
                // 3 pages, while 10 give 1 and leave two buttons on a page that is not counted.
                ++m_pageCount;
            }
        }
    }
}

// Rows go down within a page but pages stack upwards, which matches GetPositionOfCurrentPage
// lowering the grid by one scene height per page.
void SlidingMenuGrid::buildGridVertical(int columns, int rows) {
    const float sceneHeight = eng::Director::getInstance()->getWinSize().height;
    int col = 0, row = 0;
    m_pageCount = 0;
    for (const auto& item : m_items) {
        item->setPosition(
            Point(float(col) * m_padding.x, -float(row) * m_padding.y + float(m_pageCount) * sceneHeight));
        if (++col == columns) {
            col = 0;
            if (++row == rows) {
                row = 0;
                ++m_pageCount;
            }
        }
    }
}

// The touch is converted into each button's own space, so the test holds wherever the grid has
// been moved. Where buttons overlap, the earlier one wins.
eng::MenuItemSprite* SlidingMenuGrid::GetItemWithinTouch(eng::Touch* touch) const {
    if (!touch) return nullptr;
    for (const auto& item : m_items) {
        const Point local = item->convertToNodeSpace(touch->getLocation());
        const eng::Size size = item->getContentSize();
        if (eng::Rect(0, 0, size.width, size.height).containsPoint(local)) return item.get();
    }
    return nullptr;
}

// The grid moves against the page direction: with origin x 100 and a scene width of 1024, page 2
// needs x = 100 - 2048 = -1948.
Point SlidingMenuGrid::GetPositionOfCurrentPage() const {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (m_verticallyPaged) return Point(m_origin.x, m_origin.y - float(m_currentPage) * win.height);
    return Point(m_origin.x - float(m_currentPage) * win.width, m_origin.y);
}

Point SlidingMenuGrid::GetPositionOfCurrentPageWithOffset(float offset) const {
    Point p = GetPositionOfCurrentPage();
    if (m_verticallyPaged)
        p.y += offset;
    else
        p.x += offset;
    return p;
}

// The flag is cleared only by the last step of the sequence. Code that stops the grid's actions
// has to start another move, as revealItem does, or touches stay refused.
void SlidingMenuGrid::moveToCurrentPage() {
    m_pageMoving = true;
    runAction(eng::Sequence::create(eng::MoveTo::create(m_animationTime * 0.5f, GetPositionOfCurrentPage()),
                                    eng::CallFunc::create([this] { StartAgain(); })));
}

void SlidingMenuGrid::StartAgain() { m_pageMoving = false; }

// Relies on m_items being in layout order: at 8 per page, index 13 is on page 13 / 8 = 1.
int SlidingMenuGrid::pageOf(const eng::Node* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item || m_items[i]->isAncestorOf(item)) return int(i) / m_perPage;
    return -1;
}

bool SlidingMenuGrid::canRevealItem(const eng::Node* item) const {
    const int page = pageOf(item);
    return page >= 0 && page < m_pageCount; // the partial last page is never shown
}

void SlidingMenuGrid::revealItem(eng::Node* item) {
    const int page = pageOf(item);
    // The current page needs no move when the grid is at rest. During a move the request goes on,
    // and the slide starts afresh from where the grid is.
    if (page < 0 || page >= m_pageCount || (page == m_currentPage && !m_pageMoving)) return;
    stopAllActions(); // a page move under way gives way to this one
    m_currentPage = page;
    if (m_pageIndicator) m_pageIndicator->setPageNumber(m_currentPage);
    moveToCurrentPage();
}

void SlidingMenuGrid::setLevelPageIndicator(LevelSceneOne* indicator) {
    m_pageIndicator = indicator;
    if (m_pageIndicator) m_pageIndicator->setPageNumber(0);
}

bool SlidingMenuGrid::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (m_pageMoving) return false;
    const Point location = touch->getLocation();
    if (location.y > kTopStrip || location.y < kBottomStrip) return false;
    if (m_touchActive) return false;
    // Taken only now: a second finger (or one refused above) must not move the start of
    // the drag that is already being tracked.
    m_touchStart = location;
    // Null when the touch misses every button. Such a touch can still drag pages unless
    // m_swipeOnMenuOnly is set.
    m_selectedItem = GetItemWithinTouch(touch);
    if (m_selectedItem) m_selectedItem->selected();
    if (m_swipeOnMenuOnly && !m_selectedItem) return false;
    m_touchActive = 1;
    return true;
}

void SlidingMenuGrid::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (m_pageMoving) return;
    m_touchNow = touch->getLocation();
    // A finger that comes back within this distance changes nothing, so the grid and m_dragOffset
    // keep their last values from outside it.
    if (std::fabs(m_touchNow.x - m_touchStart.x) < kFollowDistance) return;
    if (m_touchStart.y > kTopStrip || m_touchStart.y < kBottomStrip) return;
    m_dragOffset = m_verticallyPaged ? m_touchNow.y - m_touchStart.y : m_touchNow.x - m_touchStart.x;
    // The offset is measured from the start of the touch and added to the page's resting place, so
    // it does not build up from event to event.
    setPosition(GetPositionOfCurrentPageWithOffset(m_dragOffset));
    m_swiping = true;
}

void SlidingMenuGrid::onTouchEnded(eng::Touch*, eng::Event*) {
    eng::RefPtr<SlidingMenuGrid> keep(this); // a button's callback may replace the scene
    if (m_swiping) {
        m_swiping = false;
        // On page 0 of 3, an offset of -180 leads to page 1, while +180 keeps page 0 because there
        // is none before it.
        if (m_pageCount > 1 && std::fabs(m_dragOffset) > m_swipeDeadZone) {
            const int before = m_currentPage;
            if (m_dragOffset < 0) {
                if (m_currentPage + 1 < m_pageCount) ++m_currentPage;
            } else if (m_currentPage > 0) {
                --m_currentPage;
            }
            if (m_currentPage != before && m_pageIndicator) m_pageIndicator->setPageNumber(m_currentPage);
        }
        // A drag is not a tap: the button loses its highlight without being activated.
        if (m_selectedItem) {
            m_selectedItem->unselected();
            m_selectedItem = nullptr;
        }
        // Runs even if the page did not change, to bring the dragged grid back into place.
        moveToCurrentPage();
    } else if (m_selectedItem) {
        // The local reference keeps the button alive through its callback, and the selection is
        // cleared first so that nothing points to it afterwards. The release point is not checked,
        // so a short slide off the button still activates it.
        eng::RefPtr<eng::MenuItemSprite> item(m_selectedItem);
        m_selectedItem = nullptr;
        item->unselected();
        item->activate();
    }
    m_touchActive = 0;
}

void SlidingMenuGrid::onTouchCancelled(eng::Touch*, eng::Event*) {
    // The grid stays where the drag left it and `swiping` is kept: the next touch's end
    // settles the page.
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_touchActive = 0;
}

void SlidingMenuGrid::onEnter() {
    eng::Layer::onEnter();
    // A second listener would deliver each touch twice, so a registered one is kept when the grid
    // enters again.
    if (m_listener && !m_listener->isRemoved()) return; // a clean-up drops it; enter again re-adds
    m_listener = eng::EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(m_listener.get(), this);
}
