#include "LevelShortcuts.h"

#include "base/Log.h"

bool openLevelShortcut(int cityLevel, bool jungle) {
    (void)cityLevel;
    (void)jungle;
    // The game scene is not part of the build yet.
    eng::Log::write("launcher: --level/--jungle need the game scene, which this build does not have yet");
    return false;
}
