#pragma once
// A paged grid of image buttons: each page holds `columns` x `rows` buttons, pages lie
// side by side (or stacked when vertically paged), and a sideways drag flips pages. A tap
// activates the button the touch began on. The level selection shows its 24 level buttons
// in one of these, 4 x 2 per page.
//
// Units: scene points of the 1024 x 768 design surface. A page is one scene width (or
// height) away from the previous one; horizontally paged pages also sit
// 18 * mYOffsetFactor lower each.
//
// Touch rules: a touch that begins above y 670 or below y 110 is left to the controls of
// those strips; the pages follow a drag only once it is 150 points wide, and a drag wider
// than the dead zone (100) changes the page where there is one. While a page moves (0.5 s)
// every new touch is refused. Only complete pages can be reached.
//
// Ownership: the grid holds its buttons twice, in its own vector and as children. The
// page indicator (the level-selection scene) is not owned; it owns the grid.
//
// Callers depend on the method names exactly as spelled here (menuWithArray,
// GetItemWithinTouch, StartAgain, IsSwipingOnMenuOnlyEnabled and the rest).
#include <vector>

#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Menu.h"

namespace eng {
class EventListenerTouchOneByOne;
class Touch;
class Event;
} // namespace eng

class LevelSceneOne;

class SlidingMenuGrid : public eng::Layer {
public:
    using Items = std::vector<eng::RefPtr<eng::MenuItemSprite>>;

    // Horizontal paging. Null when the grid cannot be built.
    static eng::RefPtr<SlidingMenuGrid> menuWithArray(const Items& items, int columns, int rows,
                                                      eng::Point position, eng::Point padding);
    static eng::RefPtr<SlidingMenuGrid> menuWithArray(const Items& items, int columns, int rows,
                                                      eng::Point position, eng::Point padding,
                                                      bool verticalPaging);

    SlidingMenuGrid() = default;
    ~SlidingMenuGrid() override;

    // Takes the buttons (button i gets tag i + 1), lays them out and moves the grid to
    // `position`, the place of page 0. Returns true.
    bool initWithArray(const Items& items, int columns, int rows, eng::Point position, eng::Point padding,
                       bool verticalPaging);
    void buildGrid(int columns, int rows);
    void buildGridVertical(int columns, int rows);

    // The first button whose own rectangle (0, 0)-(content size) holds the touch, or null.
    eng::MenuItemSprite* GetItemWithinTouch(eng::Touch* touch) const;
    eng::Point GetPositionOfCurrentPage() const;
    eng::Point GetPositionOfCurrentPageWithOffset(float offset) const;
    // Slides to the current page over half the animation time; touches wait meanwhile.
    void moveToCurrentPage();
    void StartAgain();

    // Stores the indicator (not owned) and tells it page 0.
    void setLevelPageIndicator(LevelSceneOne* indicator);

    bool IsSwipingOnMenuOnlyEnabled() const { return m_swipeOnMenuOnly; }
    void SetSwipingOnMenuOnly(bool enabled) { m_swipeOnMenuOnly = enabled; }
    float GetSwipeDeadZone() const { return m_swipeDeadZone; }
    bool IsVerticallyPaged() const { return m_verticallyPaged; }
    void SetVerticalPaging(bool vertical) { m_verticallyPaged = vertical; }

    // State, for the level selection and tests.
    int getPageCount() const { return m_pageCount; }
    int getCurrentPage() const { return m_currentPage; }
    bool isPageMoving() const { return m_pageMoving; }
    bool isSwiping() const { return m_swiping; }
    const Items& getItems() const { return m_items; }

    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    void onEnter() override;

    // The keyboard focus: a button on a page that can be reached slides that page in.
    bool canRevealItem(const eng::Node* item) const override;
    void revealItem(eng::Node* item) override;

    const char* kindName() const override { return "SlidingMenuGrid"; }

private:
    static constexpr float kTopStrip = 670;    // touches above are not the grid's
    static constexpr float kBottomStrip = 110; // touches below are not the grid's
    static constexpr float kFollowDistance = 150;

    // The page `item` (one of the buttons or inside one) is laid out on, or -1.
    int pageOf(const eng::Node* item) const;

    Items m_items;
    int m_perPage = 1; // buttons on a page: columns x rows
    int m_touchActive = 0;
    eng::MenuItemSprite* m_selectedItem = nullptr; // one of m_items while a touch is on it
    eng::Point m_padding;
    eng::Point m_origin;
    eng::Point m_touchStart;
    eng::Point m_touchNow;
    int m_pageCount = 0;
    int m_currentPage = 0;
    bool m_swiping = false;
    bool m_swipeOnMenuOnly = false;
    bool m_verticallyPaged = false;
    float m_dragOffset = 0;
    float m_swipeDeadZone = 100;
    float m_animationTime = 1; // seconds; a page move takes half of it
    LevelSceneOne* m_pageIndicator = nullptr; // not owned
    bool m_pageMoving = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> m_listener;
};
