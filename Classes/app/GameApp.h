#pragma once
// The application object: the launcher creates one and calls it at the four moments of
// the app's life. Its only state is the launcher's hook into the launch sequence.
#include <functional>

#include "platform/Application.h"

namespace eng { class SettingsStore; }

class GameApp : public eng::Application {
public:
    void initGLContextAttrs() override;
    // The launch sequence: surface, frame rate, stored defaults, sound preloads, layout
    // factors, the before-first-scene hook, then the main menu as the first scene.
    bool applicationDidFinishLaunching() override;
    // Runs during the launch sequence once every stored default is written and before the
    // first scene is built, so what it writes wins even on a new store (the launcher's
    // --set values).
    void setBeforeFirstScene(std::function<void(eng::SettingsStore&)> hook) { m_beforeFirstScene = std::move(hook); }
    // Stops the frame loop (music goes on; nothing is written) and asks a running level to
    // pause once it runs again (mEnteredBackGround).
    void applicationDidEnterBackground() override;
    // The desktop window lost the focus but is still shown: a running level pauses at its
    // next frame (mEnteredBackGround). Getting the focus back resumes nothing.
    void applicationDidLoseFocus();
    // Restarts the frame loop, then restarts the advertisement interval.
    void applicationWillEnterForeground() override;

private:
    std::function<void(eng::SettingsStore&)> m_beforeFirstScene;
};
