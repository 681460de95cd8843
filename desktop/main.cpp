// The mirelock3 launcher: plays the game in a window, or drives it headless for tests.
#include "Launcher.h"

int main(int argc, char** argv) { return desktop::runCommandLine(argc, argv); }
