#pragma once
// The application object: the launcher creates one and calls it at the four moments of
// the app's life. It has no state of its own.
#include "platform/Application.h"

class GameApp : public eng::Application {
public:
    void initGLContextAttrs() override;
    // The launch sequence: surface, frame rate, stored defaults, sound preloads, layout
    // factors, then the main menu as the first scene.
    bool applicationDidFinishLaunching() override;
    // Only stops the frame loop (music goes on; nothing is written).
    void applicationDidEnterBackground() override;
    // Restarts the frame loop, then restarts the advertisement interval.
    void applicationWillEnterForeground() override;
};
