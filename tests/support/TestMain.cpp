// Shared main for every test program: no echo of engine log lines on stderr unless
// MIRELOCK_TEST_LOG is set, and SDL kept away from real devices.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::Log::setEcho(std::getenv("MIRELOCK_TEST_LOG") != nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
