#pragma once
// The main menu's layer: title, the city and jungle mode buttons, the shop button and the
// sound switch, framed by spinning rollers; behind them a figure (the menu runner) runs up
// a slope in a physics world of its own, jumps twice, passes a flag and vanishes, and a few
// seconds later the loop starts again.
//
// On the first display after launch ("COMMINGFROMGAMEAPP" true) the splash
// "Default-Landscape.png" stays 3 s before the menu is built; otherwise the menu is built
// at the next frame. Each build counts a display in "APPLAUNCH" and asks for an
// interstitial from the second display ever on. The back key asks the platform for its
// exit dialog.
//
// Units: positions are layer points (480 x 320 grid positions times mXOffsetFactor /
// mYOffsetFactor); the menu world is in metres, 32 points to the metre, and is always
// stepped by exactly 1/60 s. The whole layer is drawn at 0.79 about its centre.
//
// Ownership: the layer owns the world (and so every body in it) and holds its children;
// the sprite members keep references to the children they name. Bodies carry a BodyTag
// record owned by the layer (the runner's tagged "Player", as in a level); nothing reads
// them, the menu world has no contact listener.
//
// Callers depend on the method names exactly as spelled here (ScaleforAndroid,
// CallLevelSelectionSceneOne, SetPlayerPosition and the rest).
#include <memory>

#include <box2d/box2d.h>

#include "terrain/BodyTags.h"
#include "input/EventDispatcher.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

class MenuLayer : public eng::Layer {
public:
    static eng::RefPtr<MenuLayer> create();
    MenuLayer();
    ~MenuLayer() override;

    void LoadMainMenu();
    void addMenuLabels();
    void ScaleforAndroid();

    // The menu runner.
    void InitialisePhysics();
    void CreatePlayerBody();
    void PlayerAnimation();
    void onUpdate(float dt);
    void DustEffect();
    void DeleteDustEffect();
    // The runner leaves: his body and sprite go; the loop timer restarts him later.
    void SetPlayerPosition();

    void onCityMode(eng::Ref* sender);
    void onJungleMode(eng::Ref* sender);
    void onShopBtnClicked(eng::Ref* sender);
    void onSoundButton(eng::Ref* sender);

    void CallLevelSelectionSceneOne();
    void CallGameScene();

    void onKeyPressed(eng::KeyCode key, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // State, for tests and dumps.
    eng::Menu* getMenu() const { return m_menu.get(); }
    eng::MenuItem* getSoundOnButton() const { return m_soundOn.get(); }
    eng::MenuItem* getSoundOffButton() const { return m_soundOff.get(); }
    eng::MenuItem* getShopButton() const { return m_shopButton.get(); }
    eng::Sprite* getSplash() const { return m_splash.get(); }
    eng::Sprite* getRunnerSprite() const { return m_runnerSprite.get(); }
    eng::Sprite* getFlagSprite() const { return m_flagSprite.get(); }
    eng::Sprite* getDustSprite() const { return m_dustSprite.get(); }
    b2World* getWorld() const { return m_world.get(); }
    b2Body* getRunnerBody() const { return m_runnerBody; }
    b2Body* getGroundBody() const { return m_groundBody; }
    const BodyTag& getRunnerTag() const { return m_runnerTag; }
    bool isFlagPassed() const { return m_flagPassed; }
    bool isRunnerGone() const { return m_runnerGone; }
    bool isFirstJumpDone() const { return m_firstJumpDone; }
    bool isSecondJumpDone() const { return m_secondJumpDone; }
    float getLoopTimer() const { return m_loopTimer; }
    bool isMenuLoaded() const { return m_menu != nullptr; }

    const char* kindName() const override { return "MenuLayer"; }

private:
    eng::RefPtr<eng::Menu> m_menu;
    eng::RefPtr<eng::MenuItem> m_soundOn;
    eng::RefPtr<eng::MenuItem> m_soundOff;
    eng::RefPtr<eng::MenuItem> m_shopButton;
    bool m_flagPassed = false;
    bool m_dustActive = false;
    eng::RefPtr<eng::Sprite> m_runnerSprite; // null while the runner is gone
    eng::RefPtr<eng::Sprite> m_flagSprite;
    eng::RefPtr<eng::Sprite> m_dustSprite;
    float m_loopTimer = 0; // seconds since the flag was passed (see onUpdate)
    std::unique_ptr<b2World> m_world;
    b2Body* m_runnerBody = nullptr; // owned by m_world; null while the runner is gone
    b2Body* m_groundBody = nullptr; // owned by m_world
    bool m_firstJumpDone = false;
    bool m_secondJumpDone = false;
    bool m_runnerGone = false;
    eng::RefPtr<eng::Sprite> m_splash; // null when the menu was not opened at launch
    BodyTag m_runnerTag{this}; // outlives the bodies: they go in the destructor's body
    BodyTag m_groundTag{this};
};
