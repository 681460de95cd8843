#pragma once
// The city campaign's level selection: 24 level buttons on three swipeable pages over the
// city scenery, which scrolls slowly behind a running figure. An unlocked button (stored
// "level" >= its number) shows its number and three marks, green for each checkpoint flag
// of the best attempt ("FlagsinEachLevel%d", three at most) and dim red otherwise; a locked
// one shows a lock. Tapping an unlocked level stores it as "CurrentLevel" and opens the
// game scene; the home button (after 0.1 s, with a click) and the back key (at once,
// silent) return to the main menu.
//
// Positions are scene points: grid positions of the 480 x 320 authoring grid multiplied by
// mXOffsetFactor / mYOffsetFactor.
//
// Ownership: the scene holds its children (scenery, grid, home menu, figure) and keeps a
// reference to each in the members below. Callers depend on the method names exactly as
// spelled here (onEnterTransitionDidFinish1, callGameScene and the rest).
#include "scenery/Background.h"
#include "menus/SlidingMenuGrid.h"
#include "base/Types.h"
#include "input/EventDispatcher.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

class LevelSceneOne : public eng::Scene {
public:
    static eng::RefPtr<LevelSceneOne> create();
    LevelSceneOne();
    ~LevelSceneOne() override;

    void addBackGrounds();
    void addMenuButtons();
    void onEnterTransitionDidFinish1();
    void CreatePlayerAnimation();
    void onUpdate(float dt);

    void onLoadLevel(eng::Ref* sender);
    void onHomeBtnClicked(eng::Ref* sender);
    void callGameScene();
    void callMenuScene();

    // Page indicator of the grid. The page dots stay hidden whatever the page: the screen
    // shows no indicator. The last page reported is kept for tests.
    void setPageNumber(int page);
    int getPageNumber() const { return m_page; }

    void onKeyPressed(eng::KeyCode key, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    SlidingMenuGrid* getGrid() const { return m_grid.get(); }
    Background* getBackground() const { return m_background.get(); }
    eng::Menu* getHomeMenu() const { return m_homeMenu.get(); }
    eng::Sprite* getRunner() const { return m_runner.get(); }

    const char* kindName() const override { return "LevelSceneOne"; }

private:
    // Button i of the grid, unlocked or locked by `highestLevel`; null if its image is missing.
    eng::RefPtr<eng::MenuItemSprite> makeLevelButton(int level, int highestLevel);

    eng::RefPtr<SlidingMenuGrid> m_grid;
    eng::RefPtr<Background> m_background;
    eng::RefPtr<eng::Menu> m_homeMenu;
    eng::RefPtr<eng::Sprite> m_pageDots[2];
    eng::RefPtr<eng::Sprite> m_runner;
    int m_page = -1;
};
