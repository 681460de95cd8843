#pragma once
// The launcher's --level N and --jungle: write the settings the menus would write and
// open the game scene directly. False when this build cannot open it.
bool openLevelShortcut(int cityLevel, bool jungle);
