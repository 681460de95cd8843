// The launcher as tests and developers drive it: options, input scripts, recordings,
// snapshots and the data directory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include <SDL.h>
#include <sqlite3.h>

#include "Cli.h"
#include "InputScript.h"
#include "Launcher.h"
#include "TempDir.h"
#include "storage/SettingsStore.h"

namespace {

using nlohmann::json;

// Puts the store and the snapshot under the caller's temporary directory, so two runs given the
// same directory share progress and the later one replaces out.json. The fixed seed keeps runs
// repeatable. Tests adjust the returned struct before handing it to runGame.
desktop::Options headless(const test::TempDir& dir, long frames) {
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 7;
    o.dumpFile = dir.file("out.json");
    return o;
}

// Unsets an environment variable for the guard's lifetime.
class Unset {
public:
    // The value is copied before unsetenv, because the pointer from getenv need not stay valid
    // once the environment changes.
    explicit Unset(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_saved = v;
        ::unsetenv(name);
    }
    // A variable that was not set at construction has no saved value and stays unset. One that was
    // set to an empty string is put back as empty.
    ~Unset() {
        if (m_saved) ::setenv(m_name, m_saved->c_str(), 1);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard. The string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_saved;
};

// json::parse throws on a missing or empty file and on anything after the first document. It
// therefore fits a dump holding one snapshot, not one with a snapshot on each line.
json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

TEST(Harness, FirstRunDumpsFirstLaunchSettingsAndPreloadsAndASecondRunKeepsProgress) {
    test::TempDir dir;
    // ASSERT rather than EXPECT: after a failed run there may be no dump, and readJson would throw
    // instead of reporting the status.
    ASSERT_EQ(desktop::runGame(headless(dir, 60)), 0);
    json d = readJson(dir.file("out.json"));
    EXPECT_EQ(d["frame"], 60);
    EXPECT_EQ(d["scene"], "MenuScene");
    EXPECT_EQ(d["settings"]["Life"], 3);
    EXPECT_EQ(d["settings"]["sound"], true);
    EXPECT_EQ(d["settings"]["Giftchased"], true);
    // Guards the fixed indices 0 to 19 used below.
    ASSERT_GE(d["audio"].size(), 20u); // the preloads, then what the menu plays
    // rfind with position 0 can match only at the start of the string, which makes it a prefix
    // test.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(d["audio"][i]["kind"].get<std::string>().rfind("preload-", 0), 0u);
    EXPECT_EQ(d["audio"][0]["file"], "ml2_Achment.mp3");
    EXPECT_EQ(d["audio"][0]["kind"], "preload-effect");
    EXPECT_EQ(d["audio"][0]["frame"], 0);
    EXPECT_EQ(d["audio"][19]["file"], "Birdflying.mp3");
    EXPECT_TRUE(d["nodes"].is_array());
    EXPECT_TRUE(d["platform"].is_array());

    {
        // The block ends the store's lifetime before the next run opens the same directory.
        auto store = eng::SettingsStore::open(dir.file("data"));
        ASSERT_TRUE(store);
        store->setIntegerForKey("Star", 57);
        // As a float this is 1234.9000244140625. The comparison with the double 1234.9 further
        // down passes only if the dump writes the short decimal and not the widened value.
        store->setFloatForKey("HighScore", 1234.9f);
    }
    // Same directory as the first run, so the launcher finds an existing store. Star has to come
    // back as 57, showing that the first-launch values are not written again over it.
    ASSERT_EQ(desktop::runGame(headless(dir, 5)), 0);
    d = readJson(dir.file("out.json"));
    EXPECT_EQ(d["settings"]["Star"], 57);
    EXPECT_EQ(d["settings"]["HighScore"], 1234.9) << "floats dump as their shortest decimal";
    EXPECT_EQ(d["settings"]["Life"], 3);
}

// Scans the dumped audio entries for one of kind "music". The snapshot is const, so operator[]
// cannot add a missing key: "audio", and "kind" in each entry, must be present.
bool playsMusic(const json& snapshot) {
    for (const auto& a : snapshot["audio"])
        if (a["kind"] == "music") return true;
    return false;
}

TEST(Harness, SetValuesWinOverTheFirstLaunchDefaultsOfANewStoreAndReachTheFirstScene) {
    test::TempDir dir;
    auto o = headless(dir, 1);
    // The control run: without proof that the menu plays music by default, the EXPECT_FALSE at the
    // end could pass for the wrong reason.
    ASSERT_EQ(desktop::runGame(o), 0);
    ASSERT_TRUE(playsMusic(readJson(dir.file("out.json")))) << "the menu starts its music by default";

    // A second directory is needed because the control run has already made a store in the first,
    // and the test is about a new one.
    test::TempDir fresh;
    o = headless(fresh, 1);
    // Values are given as text, yet the snapshot has to show them typed: 5 as a number, false as a
    // boolean. 12.5 is exact in binary, so rounding plays no part here.
    o.settings = {{"Life", "5"}, {"music", "false"}, {"HighScore", "12.5"}, {"Star", "57"}};
    ASSERT_EQ(desktop::runGame(o), 0);
    json d = readJson(fresh.file("out.json"));
    EXPECT_EQ(d["settings"]["Life"], 5) << "over the first launch's 3";
    EXPECT_EQ(d["settings"]["music"], false);
    EXPECT_EQ(d["settings"]["HighScore"], 12.5);
    EXPECT_EQ(d["settings"]["Star"], 57);
    EXPECT_EQ(d["settings"]["EasyCount"], 4) << "the defaults not set are still written";
    EXPECT_FALSE(playsMusic(d)) << "the menu was built with the music off";
}

TEST(Harness, RecordingReplaysAsTheSameScript) {
    test::TempDir dir;
    // Covers touch, back, key, background and focus events, with comments and two events sharing a
    // frame. Printed with %g, 1023.4567 would shrink to 1023.46 and the comparison below would
    // fail.
    const std::string script = dir.write("in.txt",
                                         "# a tap and the back key\n"
                                         "3 down 1 300 200\n"
                                         "4 move 1 310.5 200\n"
                                         "5 up 1 310.5 200   # lifted\n"
                                         "6 down 4000000000 1023.4567 0.1\n" // above 2^31, and more than %g keeps
                                         "7 up 4000000000 1023.4567 0.1\n"
                                         "8 back   # opens the quit prompt...\n"
                                         "8 back   # ...and closes it\n"
                                         "9 key down Space\n"
                                         "9 key up Space\n"
                                         "10 background\n"
                                         "12 foreground\n"
                                         "14 key down Down\n"
                                         "15 focus lost\n"
                                         "16 key up Down\n"
                                         "17 key down Return\n"
                                         "18 key up Escape # the back key, written as 'back' on its press\n");
    // Twenty frames reach past the last event at frame 18, so the whole script is played and can
    // be recorded.
    auto o = headless(dir, 20);
    o.inputFile = script;
    o.recordFile = dir.file("rec.txt");
    ASSERT_EQ(desktop::runGame(o), 0);

    std::vector<desktop::ScriptEvent> original, recorded;
    std::string error;
    ASSERT_TRUE(desktop::loadInputScript(script, original, error)) << error;
    ASSERT_TRUE(desktop::loadInputScript(dir.file("rec.txt"), recorded, error)) << error;
    // Sixteen events are parsed and fifteen are expected back. The one dropped is the last line,
    // so a new event added to the script must go before it.
    original.pop_back(); // the back key's release alone: "back" is written on a press
    // Stops here on a mismatch, since the loop indexes both vectors by the length of one.
    ASSERT_EQ(recorded.size(), original.size());
    // Comparing the formatted lines checks frame, kind and arguments at once, and a failure shows
    // the script line itself.
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(desktop::formatScriptEvent(recorded[i]), desktop::formatScriptEvent(original[i]));
}

TEST(Harness, KeyNamesAreSdlsAndBothBackKeysReadAsTheBackKey) {
    std::vector<desktop::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(desktop::parseInputScript("1 key down Escape\n2 key down Backspace\n3 key up Tab\n", "in.txt",
                                          events, error))
        << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].key, eng::KeyCode::KEY_BACK);
    EXPECT_EQ(events[1].key, eng::KeyCode::KEY_BACK);
    EXPECT_EQ(events[2].kind, desktop::ScriptEvent::Kind::KeyUp);
    EXPECT_EQ(desktop::formatScriptEvent(events[2]), "3 key up Tab");
    // Backspace is left out: it reads as the same KEY_BACK as Escape, and that key can be written
    // back under one name only, Escape.
    for (const char* name : {"Space", "Up", "Down", "Left", "Right", "Return", "Tab", "P", "Escape"})
        EXPECT_EQ(desktop::keyName(desktop::keyFromName(name)), name);
    // Every name is SDL's own for its key.
    std::istringstream names(desktop::keyNames());
    // The list is separated by commas, and std::ws drops the blanks after each. SDL looks names up
    // without regard to case but returns its own spelling, so a wrongly cased name fails, as does
    // an unknown one, for which SDL returns an empty name.
    for (std::string name; std::getline(names >> std::ws, name, ',');)
        EXPECT_EQ(SDL_GetKeyName(SDL_GetKeyFromName(name.c_str())), name);
}

TEST(Harness, BadScriptLinesNameFileLineAndWhatWasExpected) {
    struct Case { const char* text; const char* expect; };
    const Case cases[] = {
        {"x down 1 2 3\n", "in.txt:1: expected a frame number"},
        {"\n# ok\n5 jump\n", "in.txt:3: expected an event"},
        {"5 down 1 2\n", "in.txt:1: expected 'down ID X Y'"},
        {"5 up 1 a 3\n", "in.txt:1: expected an x coordinate"},
        {"5 back 1\n", "in.txt:1: expected nothing after 'back'"},
        {"-1 back\n", "in.txt:1: expected a frame number >= 0"},
        {"5 key down Jump\n", "in.txt:1: expected a key name (Escape, Backspace, Space"},
        {"5 key sideways Space\n", "in.txt:1: expected 'key down NAME' or 'key up NAME'"},
        {"5 key down\n", "in.txt:1: expected 'key down NAME'"},
        {"5 focus found\n", "in.txt:1: expected 'focus lost'"},
    };
    for (const auto& c : cases) {
        std::vector<desktop::ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(desktop::parseInputScript(c.text, "in.txt", events, error)) << c.text;
        // A substring is enough, so a message may go on after the expected part, as the list of
        // key names does.
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
    }
}

// Whatever the recorder can write reads back as the same events: ids over the whole
// unsigned range, any finite coordinate, bit for bit.
TEST(Harness, GeneratedScriptsReadBackAsWritten) {
    // A fixed seed lets a failing script be produced again.
    std::mt19937 rng(20261224);
    // Draws raw 32-bit patterns and rejects infinities and NaNs, so tiny, huge and negative values
    // turn up, not just plausible screen positions. memcpy reinterprets the bits without breaking
    // the aliasing rules.
    auto anyFinite = [&] {
        for (;;) {
            const uint32_t bits = rng();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
    };
    using K = desktop::ScriptEvent::Kind;
    const K kinds[] = {K::Down, K::Move, K::Up, K::Back, K::KeyDown, K::KeyUp, K::Background, K::Foreground,
                       K::FocusLost};
    const eng::KeyCode keys[] = {eng::KeyCode::KEY_SPACE, eng::KeyCode::KEY_UP_ARROW, eng::KeyCode::KEY_BACK,
                                 eng::KeyCode::KEY_P};
    for (int script = 0; script < 200; ++script) {
        std::vector<desktop::ScriptEvent> events;
        std::string text;
        long frame = 0;
        for (int i = 0; i < 30; ++i) {
            // Value-initialised so that fields the kind does not use hold their defaults. The
            // checks below compare id, key and coordinates for every kind, including those whose
            // line does not carry them.
            desktop::ScriptEvent e{};
            e.kind = kinds[rng() % std::size(kinds)];
            // Steps by 0, 1 or 2 frames, or by 0, 100000 or 200000. Frames never go backwards,
            // several events may share one, and the total stays at or below 6000000 for 30 events.
            frame += long(rng() % 3) * (rng() % 2 ? 1 : 100000);
            e.frame = frame;
            if (e.kind == K::Down || e.kind == K::Move || e.kind == K::Up) {
                // Events 0, 5, 10 and so on that are touches use one of the two highest ids, which
                // a signed 32-bit parse could not hold.
                e.id = i % 5 == 0 ? UINT32_MAX - uint32_t(rng() % 2) : uint32_t(rng());
                // Negative zero equals positive zero under ==, so only the byte comparison below
                // would notice a lost sign.
                e.x = i % 7 == 0 ? -0.0f : anyFinite();
                // 1e-45f becomes the smallest positive float, a subnormal that imprecise printing
                // or parsing would turn into zero.
                e.y = i % 9 == 0 ? 1e-45f : anyFinite();
            } else if (e.kind == K::KeyDown || e.kind == K::KeyUp) {
                e.key = keys[rng() % std::size(keys)];
            }
            events.push_back(e);
            text += desktop::formatScriptEvent(e) + "\n";
        }
        std::vector<desktop::ScriptEvent> read;
        std::string error;
        ASSERT_TRUE(desktop::parseInputScript(text, "gen.txt", read, error)) << error << "\n" << text;
        ASSERT_EQ(read.size(), events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(desktop::formatScriptEvent(events[i]));
            EXPECT_EQ(read[i].kind, events[i].kind);
            EXPECT_EQ(read[i].frame, events[i].frame);
            EXPECT_EQ(read[i].id, events[i].id);
            EXPECT_EQ(read[i].key, events[i].key);
            // Compares bytes, not values, because == would accept 0.0 for -0.0.
            EXPECT_EQ(std::memcmp(&read[i].x, &events[i].x, sizeof(float)), 0) << read[i].x;
            EXPECT_EQ(std::memcmp(&read[i].y, &events[i].y, sizeof(float)), 0) << read[i].y;
        }
    }
}

TEST(Harness, AnInputPathThatIsNotAFileStopsTheRunWithAMessage) {
    test::TempDir dir;
    // A directory is a case of its own: on Linux opening one as a stream can succeed, and only
    // reading it fails. It must not pass for an empty script.
    for (const std::string& path : {dir.path(), dir.file("missing.txt")}) {
        SCOPED_TRACE(path);
        auto o = headless(dir, 10);
        o.inputFile = path;
        testing::internal::CaptureStderr();
        // EXPECT, not ASSERT, so that the function carries on and the capture started above is
        // ended before the next pass begins another.
        EXPECT_NE(desktop::runGame(o), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("mirelock3: " + path + ": "), std::string::npos) << err;
        EXPECT_FALSE(std::ifstream(dir.file("out.json")).good()) << "no run without its input";
    }
}

TEST(Harness, HeadlessTimeOfDayStartsAtAFixedTimeAndFollowsFrames) {
    const struct {
        std::optional<int> clock;
        int launchAdStart;
    } cases[] = {{std::nullopt, 12 * 3600}, {23 * 3600 + 59 * 60 + 59, 86399}, {0, 0}}; // the first frame's time
    for (const auto& c : cases) {
        test::TempDir dir;
        auto o = headless(dir, 100);
        o.clockStart = c.clock;
        // Coming back to the foreground restarts the advertisement interval: at frame 90,
        // one and a half seconds after the first frame.
        o.inputFile = dir.write("in.txt", "60 background\n90 foreground\n");
        ASSERT_EQ(desktop::runGame(o), 0);
        // Frame 90 comes 89 frames after the first, about 1.48 seconds at 60 frames a second,
        // which counts as 1 whole second. From 23:59:59 that gives (86399 + 1) % 86400 = 0, so the
        // time of day wraps at midnight.
        EXPECT_EQ(readJson(dir.file("out.json"))["settings"]["LAUNCHADSTARTTIME"], (c.launchAdStart + 1) % 86400);
    }
}

TEST(Harness, TheSameSeedAndInputGiveTheSameSnapshot) {
    // Each run gets its own directory, so the second also starts from a new store. With a shared
    // one it would inherit the first run's progress.
    test::TempDir a, b;
    const std::string script = "100 down 1 900 300\n101 up 1 900 300\n400 back\n";
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const test::TempDir& dir = i == 0 ? a : b;
        auto o = headless(dir, 600);
        o.inputFile = dir.write("in.txt", script);
        o.jungle = true;
        ASSERT_EQ(desktop::runGame(o), 0);
        // Kept as raw text: parsing would hide differences in key order or number formatting.
        dumps[i] = test::TempDir::read(dir.file("out.json"));
    }
    // EXPECT_TRUE on the comparison keeps a failure from printing both snapshots in full.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the snapshots differ";
}

TEST(Harness, ABadScriptStopsTheRunBeforeTheFirstFrame) {
    test::TempDir dir;
    auto o = headless(dir, 10);
    // The first line is valid and due at frame 1, the second is not. The run must still be
    // refused, so the script has to be checked as a whole before any of it is played.
    o.inputFile = dir.write("in.txt", "1 down 1 2 3\n2 wiggle\n");
    EXPECT_NE(desktop::runGame(o), 0);
    std::ifstream dump(dir.file("out.json"));
    EXPECT_FALSE(dump.good()) << "no run, no snapshot";
}

TEST(Harness, UnusableDataDirectoryRunsWithProgressInMemory) {
    test::TempDir dir;
    const std::string file = dir.write("plain-file", "not a folder");
    auto o = headless(dir, 10);
    // The parent of this path is a regular file, so the directory cannot be created, whatever the
    // user's permissions.
    o.dataDir = file + "/data";
    ASSERT_EQ(desktop::runGame(o), 0) << "the player is not locked out";
    json d = readJson(dir.file("out.json"));
    EXPECT_EQ(d["settings"]["Life"], 3) << "a first launch, kept in memory";
    size_t said = 0;
    // Each comparison adds 0 or 1, which counts the matching log lines. The notice must appear
    // exactly once, not on each attempt to save.
    for (const auto& line : d["log"]) said += line.get<std::string>().find("progress is kept for this run only") != std::string::npos;
    EXPECT_EQ(said, 1u) << d["log"].dump();
    // The file standing in the way must be left as it was.
    EXPECT_EQ(test::TempDir::read(file), "not a folder");
}

// A store from outside may hold keys and types that are not UTF-8: the snapshot still
// writes (as U+FFFD) instead of the run failing at its end.
TEST(Harness, BytesThatAreNotUtf8InTheStoreStillGiveASnapshot) {
    test::TempDir dir;
    // The store is built by hand, so its directory has to exist before sqlite3_open, which creates
    // the file but not the folder.
    std::filesystem::create_directories(dir.file("data"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("data/settings.db").c_str(), &db), SQLITE_OK);
    // Casting a blob to TEXT keeps its bytes unchecked. The first key is "Lif" followed by byte
    // FF, and the type of Star is "int" with its middle letter replaced by FE, so it matches no
    // known type.
    sqlite3_exec(db,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                 "INSERT INTO settings VALUES (CAST(x'4c6966ff' AS TEXT), 'int', 5);"
                 "INSERT INTO settings VALUES ('Star', CAST(x'69fe74' AS TEXT), 7);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(desktop::runGame(headless(dir, 5)), 0);
    json d = readJson(dir.file("out.json"));
    // EF BF BD is U+FFFD in UTF-8, standing in for the single byte FF.
    EXPECT_EQ(d["settings"]["Lif\xEF\xBF\xBD"], 5);
    // The damaged key is a different key from "Life", which therefore still gets its first-launch
    // value.
    EXPECT_EQ(d["settings"]["Life"], 3);
    bool reported = false;
    for (const auto& line : d["log"]) reported |= line.get<std::string>().find("unknown type") != std::string::npos;
    EXPECT_TRUE(reported) << d["log"].dump();
}

TEST(Harness, OptionParsing) {
    struct Case { std::vector<const char*> args; desktop::ParseResult result; };
    // Limits are tested from both sides: level 24 runs while 0 and 25 do not, and 2147483648 is
    // one more than a 32-bit int holds. "--dump-every 5" is refused although its number is well
    // formed, as no dump file is named with it.
    const Case cases[] = {
        {{"mirelock3", "--headless", "--frames", "60"}, desktop::ParseResult::Run},
        {{"mirelock3", "--bogus"}, desktop::ParseResult::Error},
        {{"mirelock3", "--frames"}, desktop::ParseResult::Error},
        {{"mirelock3", "--frames", "ten"}, desktop::ParseResult::Error},
        {{"mirelock3", "--set", "=3"}, desktop::ParseResult::Error},
        {{"mirelock3", "--dump-every", "5"}, desktop::ParseResult::Error},
        {{"mirelock3", "--window", "800x600"}, desktop::ParseResult::Run},
        {{"mirelock3", "--window", "big"}, desktop::ParseResult::Error},
        {{"mirelock3", "--level", "24"}, desktop::ParseResult::Run},
        {{"mirelock3", "--level", "25"}, desktop::ParseResult::Error},
        {{"mirelock3", "--level", "0"}, desktop::ParseResult::Error},
        {{"mirelock3", "--level", "2147483648"}, desktop::ParseResult::Error},
        {{"mirelock3", "--clock", "23:59:59"}, desktop::ParseResult::Run},
        {{"mirelock3", "--clock", "24:00:00"}, desktop::ParseResult::Error},
        {{"mirelock3", "--clock", "12:00"}, desktop::ParseResult::Error},
        {{"mirelock3", "--screenshot-window", "w.png"}, desktop::ParseResult::Run},
        {{"mirelock3", "--screenshot-window"}, desktop::ParseResult::Error},
        {{"mirelock3", "--help"}, desktop::ParseResult::Help},
        {{"mirelock3", "--version"}, desktop::ParseResult::Version},
    };
    for (const auto& c : cases) {
        desktop::Options o;
        std::string error;
        EXPECT_EQ(desktop::parseOptions(int(c.args.size()), c.args.data(), o, error), c.result) << c.args.back();
    }
    desktop::Options o;
    std::string error;
    const char* args[] = {"mirelock3", "--resources", "a", "--resources", "b", "--seed", "9"};
    // The count covers the program name and the six words after it, and must change with the
    // array. A repeated --resources adds to the list in the order given, while the seed is a
    // single value.
    ASSERT_EQ(desktop::parseOptions(7, args, o, error), desktop::ParseResult::Run);
    EXPECT_EQ(o.resources, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.seed, 9u);
}

// The forms a player types: a value after '=' or as the next word, '--' ending the
// options, the short forms; and what is wrong said in words.
TEST(Harness, OptionFormsAsAUserTypesThem) {
    struct Case {
        std::vector<const char*> args;
        desktop::ParseResult result;
        // An empty prefix matches any message, so cases that expect no error pass the rfind check
        // below without a condition of their own.
        const char* error = ""; // the start of the message, for errors
    };
    using R = desktop::ParseResult;
    // The first case has a second '=' inside its values, so an option must be split at the first
    // one only. "--" is accepted as the last word, but what follows it is taken as an argument,
    // even if it looks like an option.
    const Case cases[] = {
        {{"--level=3", "--data-dir=/tmp/a=b", "--set=Life=5", "--window=800x600"}, R::Run},
        {{"--screenshot-every=5", "shots", "--preview=2", "p.png"}, R::Run},
        {{"--headless", "--"}, R::Run},
        {{"--", "--headless"}, R::Error, "unexpected argument '--headless'"},
        {{"level3"}, R::Error, "unexpected argument 'level3'"},
        {{"-x"}, R::Error, "unknown option '-x'"},
        {{"--headless=yes"}, R::Error, "--headless takes no value"},
        {{"--level="}, R::Error, "--level needs a level number"},
        {{"--level=25"}, R::Error, "--level needs a level number"},
        {{"--no-vsync", "--verbose", "-h"}, R::Help},
        {{"-V"}, R::Version},
    };
    for (const auto& c : cases) {
        // The cases leave out the program name. It is added here because parseOptions expects it
        // in argv[0], as main receives it.
        std::vector<const char*> argv{"mirelock3"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        desktop::Options o;
        std::string error;
        SCOPED_TRACE(argv[1]);
        EXPECT_EQ(desktop::parseOptions(int(argv.size()), argv.data(), o, error), c.result) << error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // Here the parsed values are checked, not just the result. --screenshot-every takes two: the
    // interval after '=' and the directory as the next word.
    const char* args[] = {"mirelock3", "--level=3", "--data-dir=/tmp/a=b", "--set=Life=5", "--window=800x600",
                          "--screenshot-every=5", "shots", "--no-vsync", "--verbose", "--"};
    desktop::Options o;
    std::string error;
    ASSERT_EQ(desktop::parseOptions(10, args, o, error), desktop::ParseResult::Run) << error;
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.dataDir, "/tmp/a=b");
    EXPECT_EQ(o.settings, (std::vector<std::pair<std::string, std::string>>{{"Life", "5"}}));
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_TRUE(o.windowGiven);
    EXPECT_EQ(o.screenshotEvery, 5);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(desktop::Options().vsync) << "vsync is on unless turned off";
}

TEST(Harness, AWindowWithNoDisplayStopsAndSaysHowToRunInstead) {
    // All three must go: either display variable could let a window open, and SDL_VIDEODRIVER
    // could select a driver that needs no display. The guards restore them when the test ends.
    Unset driver("SDL_VIDEODRIVER"), x11("DISPLAY"), wayland("WAYLAND_DISPLAY");
    test::TempDir dir;
    auto o = headless(dir, 5);
    o.headless = false;
    o.mute = true;
    testing::internal::CaptureStderr();
    // The status is kept and checked after the capture has ended, so that a failure message is not
    // swallowed by the captured stderr.
    const int status = desktop::runGame(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
    EXPECT_FALSE(std::ifstream(dir.file("out.json")).good()) << "it did not run invisibly";
}

TEST(Harness, DumpEveryWritesJsonLines) {
    test::TempDir dir;
    auto o = headless(dir, 25);
    o.dumpEvery = 10;
    ASSERT_EQ(desktop::runGame(o), 0);
    std::ifstream in(dir.file("out.json"));
    std::vector<long> frames;
    // Each line is a complete JSON document and is parsed by itself. readJson would throw at the
    // second one.
    for (std::string line; std::getline(in, line);) frames.push_back(json::parse(line)["frame"]);
    // Snapshots come at the multiples of 10, and the last frame is written as well although 25 is
    // not one of them.
    EXPECT_EQ(frames, (std::vector<long>{10, 20, 25}));
}

} // namespace
