/*
 * Drives the process-wide audio engine through its public calls and checks three things: the log
 * of requests it keeps, the calls it passes on to a backend, and the lines it logs for files it
 * skips. Each test runs against a temporary folder of dummy sounds set as the only search root. A
 * test either installs a fake backend that writes every call down as text, or leaves the engine on
 * its null backend. Because the engine outlives each test, the fixture resets it before and after,
 * and puts the search roots back last.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "assets/FileUtils.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

namespace {

using eng::AudioEngine;

// What the fake device was asked to do; shared so the test can read it after the
// engine has taken the backend.
struct Calls {
    std::vector<std::string> lines;
};

class FakeBackend : public eng::AudioBackend {
public:
    // The engine takes ownership of the backend, so the test keeps its own shared pointer to the
    // call list and never touches the fake again.
    explicit FakeBackend(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}
    void preloadEffect(const std::string& path) override { add("preloadEffect " + path); }
    void preloadMusic(const std::string& path) override { add("preloadMusic " + path); }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        // std::to_string prints a bool as 0 or 1 and a float with six decimals, so a pitch of 1.5
        // reads "pitch=1.500000". The expected lines in the tests depend on this format.
        add("playEffect " + path + " loop=" + std::to_string(loop) + " pitch=" + std::to_string(pitch) +
            " pan=" + std::to_string(pan) + " gain=" + std::to_string(gain));
        // Counts up before returning, so the first effect gets 41 and the second 42. Starting away
        // from 0 keeps these ids apart from the 0 the engine returns for a skipped effect.
        return ++m_nextId;
    }
    void playMusic(const std::string& path, bool loop) override {
        add("playMusic " + path + " loop=" + std::to_string(loop));
    }
    void stopMusic() override { add("stopMusic"); }
    void stopAllEffects() override { add("stopAllEffects"); }

private:
    void add(std::string line) { m_calls->lines.push_back(std::move(line)); }
    std::shared_ptr<Calls> m_calls;
    unsigned m_nextId = 40;
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the roots are replaced, since FileUtils is shared by the whole process and
        // TearDown has to hand the old list back.
        m_savedRoots = eng::FileUtils::getInstance().searchRoots();
        sounds.write("sfx-click.mp3", "x");
        sounds.write("menu_tuneML2.mp3", "x");
        sounds.write("sfx/sfx-star collection.mp3", "x");
        eng::FileUtils::getInstance().setSearchRoots({sounds.path()});
        reset();
    }
    void TearDown() override {
        reset();
        eng::FileUtils::getInstance().setSearchRoots(m_savedRoots);
    }
    // The order matters. Dropping the backend first keeps the stop below out of a fake's call
    // list, and stopping the music can itself add a "stop-music" request, so the requests are
    // cleared only after it. The frame goes back to 0, which the next test's first requests are
    // then stamped with.
    static void reset() {
        AudioEngine& a = AudioEngine::getInstance();
        a.setBackend(nullptr);
        a.stopBackgroundMusic();
        a.clearRequests();
        a.setFrame(0);
    }

    test::TempDir sounds;

private:
    std::vector<std::string> m_savedRoots;
};

// Flattens each request to "frame kind file", for example "12 music menu_tuneML2.mp3", so a whole
// history compares as one list and a mismatch prints readably.
std::vector<std::string> describe(const eng::RecentRecords<eng::AudioRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(std::to_string(r.frame) + " " + r.kind + " " + r.file);
    return out;
}

TEST_F(AudioEngineTest, AnEffectFileAboveTheLimitIsSkippedWithOneLineAndMusicIsNot) {
    // One byte above the limit is refused, while the next file, exactly at the limit, must still
    // play. The third is as large as the refused one but is asked for as music, which the limit
    // does not cover.
    sounds.write("sfx-star collection.mp3", std::string(AudioEngine::kMaxEffectBytes + 1, 'x'));
    sounds.write("sfx-jump1.mp3", std::string(AudioEngine::kMaxEffectBytes, 'x'));
    sounds.write("GT1.mp3", std::string(AudioEngine::kMaxEffectBytes + 1, 'x')); // streamed
    auto calls = std::make_shared<Calls>();
    AudioEngine& a = AudioEngine::getInstance();
    a.setBackend(std::make_unique<FakeBackend>(calls));
    eng::LogCapture log;
    a.preloadEffect("sfx-star collection.mp3");
    a.playEffect("sfx-star collection.mp3", false, 1, 0, 1);
    a.playEffect("sfx-jump1.mp3", false, 1, 0, 1);
    a.playBackgroundMusic("GT1.mp3", true);
    // The oversized effect is requested twice, by preload and by play, yet only one line may be
    // logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("sfx-star collection.mp3"), std::string::npos) << log.lines()[0];
    ASSERT_EQ(calls->lines.size(), 2u);
    // rfind with position 0 tests for a prefix, so only the path is checked here and not the
    // playback parameters after it.
    EXPECT_EQ(calls->lines[0].rfind("playEffect " + sounds.file("sfx-jump1.mp3"), 0), 0u) << calls->lines[0];
    EXPECT_EQ(calls->lines[1], "playMusic " + sounds.file("GT1.mp3") + " loop=1");
}

TEST_F(AudioEngineTest, RecordsEveryRequestInOrderWithFrameAndGivenName) {
    AudioEngine& a = AudioEngine::getInstance();
    a.preloadEffect("sfx-click.mp3");
    a.preloadBackgroundMusic("menu_tuneML2.mp3");
    a.setFrame(12);
    a.playBackgroundMusic("menu_tuneML2.mp3");
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "menu_tuneML2.mp3");
    a.setFrame(30);
    a.playEffect("sfx/sfx-star collection.mp3");
    a.playEffect("absent-one.mp3"); // missing files are recorded too
    a.setFrame(31);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "");

    // Names appear as the caller gave them, not as resolved paths. The stop entry carries the tune
    // that was playing, although currentMusic() is already empty by then.
    EXPECT_EQ(describe(a.requests()), (std::vector<std::string>{
                                          "0 preload-effect sfx-click.mp3",
                                          "0 preload-music menu_tuneML2.mp3",
                                          "12 music menu_tuneML2.mp3",
                                          "30 effect sfx/sfx-star collection.mp3",
                                          "30 effect absent-one.mp3",
                                          "31 stop-music menu_tuneML2.mp3",
                                      }));
}

TEST_F(AudioEngineTest, MissingFileIsLoggedOnceAndNeverReachesTheDevice) {
    auto calls = std::make_shared<Calls>();
    AudioEngine& a = AudioEngine::getInstance();
    a.setBackend(std::make_unique<FakeBackend>(calls));
    eng::LogCapture log;

    a.preloadEffect("absent-two.mp3");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.playEffect("absent-two.mp3"), 0u);
    a.playBackgroundMusic("absent-tune.mp3");
    a.playBackgroundMusic("absent-tune.mp3");

    EXPECT_EQ(log.count("audio: absent-two.mp3 not found; skipped"), 1u);
    EXPECT_EQ(log.count("audio: absent-tune.mp3 not found; skipped"), 1u);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(calls->lines.empty()) << calls->lines.front();
    // One preload, three effect plays and two music plays: repeats and missing files are recorded
    // every time, even though each name is logged once.
    EXPECT_EQ(a.requests().size(), 6u);
    // The game asked for music: its state says so even without the file.
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "absent-tune.mp3");
}

TEST_F(AudioEngineTest, ALongRunKeepsTheNewestRequestsAndCountsTheRest) {
    AudioEngine& a = AudioEngine::getInstance();
    // Goes 500 past the capacity. Frames 0 to 499 are pushed out, so the oldest request left is
    // frame 500 and the newest is total - 1.
    const long total = long(AudioEngine::kKeptRequests) + 500;
    for (long frame = 0; frame < total; ++frame) {
        a.setFrame(frame);
        a.playEffect("sfx-click.mp3");
    }
    EXPECT_EQ(a.requests().size(), AudioEngine::kKeptRequests);
    EXPECT_EQ(a.requestsDropped(), 500u);
    EXPECT_EQ(a.requests()[0].frame, 500) << "the oldest are dropped";
    EXPECT_EQ(a.requests().back().frame, total - 1);
    a.clearRequests();
    // Clearing resets the dropped count along with the list.
    EXPECT_EQ(a.requestsDropped(), 0u);
}

TEST_F(AudioEngineTest, BackendGetsFullPathsAndParameters) {
    auto calls = std::make_shared<Calls>();
    AudioEngine& a = AudioEngine::getInstance();
    a.setBackend(std::make_unique<FakeBackend>(calls));

    a.preloadEffect("sfx-click.mp3");
    a.preloadBackgroundMusic("menu_tuneML2.mp3");
    // Called with the name alone, to pin the defaults the backend receives: no loop, pitch 1, pan
    // 0, gain 1. The return value is the backend's own id, passed through unchanged.
    EXPECT_EQ(a.playEffect("sfx-click.mp3"), 41u);
    EXPECT_EQ(a.playEffect("sfx/sfx-star collection.mp3", true, 1.5f, -0.25f, 0.5f), 42u);
    a.playBackgroundMusic("menu_tuneML2.mp3", false);
    a.stopBackgroundMusic();
    a.stopAllEffects();

    const std::string dir = sounds.path();
    EXPECT_EQ(calls->lines, (std::vector<std::string>{
                                "preloadEffect " + dir + "/sfx-click.mp3",
                                "preloadMusic " + dir + "/menu_tuneML2.mp3",
                                "playEffect " + dir + "/sfx-click.mp3 loop=0 pitch=1.000000 pan=0.000000 gain=1.000000",
                                "playEffect " + dir +
                                    "/sfx/sfx-star collection.mp3 loop=1 pitch=1.500000 pan=-0.250000 gain=0.500000",
                                "playMusic " + dir + "/menu_tuneML2.mp3 loop=0",
                                "stopMusic",
                                "stopAllEffects",
                            }));
}

TEST_F(AudioEngineTest, WithoutADeviceTheNullTwinKeepsWhatADeviceWouldBeDoing) {
    AudioEngine& a = AudioEngine::getInstance();
    // The pointer stays usable through the test because no other backend is set before the
    // fixture's reset.
    auto* device = dynamic_cast<eng::NullAudioBackend*>(&a.backend());
    ASSERT_TRUE(device) << "no backend given: the null twin plays";
    const std::string dir = sounds.path();

    a.preloadEffect("sfx-click.mp3");
    EXPECT_TRUE(device->isPreloaded(dir + "/sfx-click.mp3"));
    a.playBackgroundMusic("menu_tuneML2.mp3", true);
    EXPECT_EQ(device->music(), dir + "/menu_tuneML2.mp3");
    EXPECT_TRUE(device->musicLoops());
    a.playBackgroundMusic("absent-tune.mp3", false); // never reaches the device
    EXPECT_EQ(device->music(), dir + "/menu_tuneML2.mp3");

    const unsigned once = a.playEffect("sfx-click.mp3");
    const unsigned looping = a.playEffect("sfx/sfx-star collection.mp3", true);
    EXPECT_GT(once, 0u);
    EXPECT_GT(looping, once) << "handles count up as a device's do";
    // Only the looping effect is listed; the one played once leaves no entry.
    EXPECT_EQ(device->loopingEffects(),
              (std::map<unsigned, std::string>{{looping, dir + "/sfx/sfx-star collection.mp3"}}));
    a.stopAllEffects();
    EXPECT_TRUE(device->loopingEffects().empty());

    a.stopBackgroundMusic();
    EXPECT_EQ(device->music(), "");
    EXPECT_FALSE(device->musicLoops());
    // Six are the preload, two music plays, two effects and the music stop. stopAllEffects() adds
    // no request.
    EXPECT_EQ(a.requests().size(), 6u) << "requests are recorded as with a device";
}

} // namespace
