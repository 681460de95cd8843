// The mirelock3 launcher: plays the game in a window, or drives it headless for tests.
#include <cstdio>

#include "Cli.h"
#include "Launcher.h"

int main(int argc, char** argv) {
    desktop::Options options;
    std::string error;
    switch (desktop::parseOptions(argc, argv, options, error)) {
    case desktop::ParseResult::Help:
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    case desktop::ParseResult::Version:
        std::printf("mirelock3 %s\n", MIRELOCK_VERSION);
        return 0;
    case desktop::ParseResult::Error:
        std::fprintf(stderr, "mirelock3: %s\n\n%s", error.c_str(), desktop::usageText().c_str());
        return 2;
    case desktop::ParseResult::Run:
        break;
    }
    return desktop::runGame(options);
}
