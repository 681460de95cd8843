// Shared main for every test program: no echo of engine log lines on stderr unless
// MIRELOCK_TEST_LOG is set, SDL kept away from real devices, the launcher's log file in
// a folder of the run's own (never the user's state folder), and the backends of the
// program's kind (TestBackends.h) in place for the whole run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TempDir.h"
#include "TestBackends.h"
#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const test::TempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    eng::Log::setEcho(std::getenv("MIRELOCK_TEST_LOG") != nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    test::installBackends();
    const int status = RUN_ALL_TESTS();
    // Backends go before the process's static objects do.
    eng::FontCache::getInstance().setBackend(nullptr);
    eng::AudioEngine::getInstance().setBackend(nullptr);
    return status;
}
