/*
 * Turns the launcher's argv into an Options struct or an error message, without opening files or
 * starting anything. parseOptions walks the words once from left to right: it splits off an
 * '=value' part, then the matching branch fetches its values through the local need() and checks
 * whole numbers with parseLong. Options are stored as they are met, so after Error, Help or
 * Version the struct can be partly filled. Rules that involve two options wait until the loop is
 * over.
 */
#include "Cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

namespace desktop {
namespace {

// Reads a whole decimal number and accepts it only if nothing follows it: "12" gives 12, while
// "12x" and "abc" fail because strtol stops before the end. On failure out keeps its old value.
bool parseLong(const char* s, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number look out of range.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// The options that take no value (a "--name=value" form of these is an error).
const std::set<std::string> kFlags = {"--headless", "--jungle",    "--fullscreen", "--mute",     "--software",
                                      "--debug-draw", "--no-vsync", "--verbose",    "--help",     "--version"};

} // namespace

// Written by hand, not derived from the parser: a new option needs its branch in parseOptions, its
// lines here and, if it takes no value, an entry in kFlags.
std::string usageText() {
    return "usage: mirelock3 [options]\n"
           "\n"
           "Plays Mirelock3 in a window; the options below also drive headless runs.\n"
           "An option's value may follow it as the next word or after '=' (--level=3);\n"
           "'--' ends the options.\n"
           "\n"
           "  --headless            no window, no sound device, fixed 1/60 s frames as fast as possible\n"
           "  --frames N            quit after N frames\n"
           "  --data-dir DIR        where the settings store lives\n"
           "                        (default $XDG_DATA_HOME/mirelock3, else ~/.local/share/mirelock3)\n"
           "  --resources DIR       a resource folder searched before the default one (repeatable, first wins)\n"
           "  --seed N              seed for the game's random draws (same seed and input: same run)\n"
           "  --input FILE          scripted input (one event per line: FRAME down|move|up ID X Y,\n"
           "                        FRAME back, FRAME key down|up NAME (SDL's key names: Space, Up,\n"
           "                        Return, Escape, ...), FRAME background, FRAME foreground,\n"
           "                        FRAME focus lost; # comments)\n"
           "  --record FILE         write this run's input in the same format\n"
           "  --dump FILE           at the end, write a JSON snapshot of the run\n"
           "  --dump-every N        with --dump: write a snapshot every N frames, as JSON lines\n"
           "  --screenshot FILE     at the end, save the frame as drawn to a PNG (works headless)\n"
           "  --screenshot-every N DIR  save every Nth frame as DIR/frame-NNNNNN.png\n"
           "  --screenshot-window FILE  at the end, save the window as it shows the frame, black bars\n"
           "                        included, at the window's size (windowed runs only)\n"
           "  --set KEY=VALUE       write a setting once the first-launch defaults are in, before the\n"
           "                        first screen (repeatable): true/false bool, 57 int, 1234.9 float\n"
           "  --level N             skip the menus and open city level N (1 to 24)\n"
           "  --clock HH:MM:SS      the time of day the game sees at the first frame; it then advances\n"
           "                        1/60 s a frame (headless runs use such a clock from 12:00:00)\n"
           "  --jungle              skip the menus and open the endless jungle run\n"
           "  --level-file FILE.xml play the level file at this path as city level 1, its progress\n"
           "                        kept in memory apart from the player's own\n"
           "  --preview N FILE.png  draw the whole of city level N into one wide picture, with the\n"
           "                        route of its stored replay (replays/levelN.txt), and quit\n"
           "  --preview FILE.xml OUT.png  the same for a level file at any path (its route: the\n"
           "                        input script FILE.txt beside it, if there is one)\n"
           "  --window WxH          window size in pixels (default 1024x768)\n"
           "  --fullscreen          start full screen (F11 toggles)\n"
           "  --mute                no sound device\n"
           "  --software            use the software renderer (no OpenGL is loaded)\n"
           "  --no-vsync            do not wait for the display's refresh when showing a frame\n"
           "                        (frames still come at 60 per second)\n"
           "  --debug-draw          show the physics shapes (F3 toggles)\n"
           "  --verbose             the log goes to the terminal (stderr) instead of the log file\n"
           "                        $XDG_STATE_HOME/mirelock3/mirelock3.log (else ~/.local/state/...)\n"
           "  -h, --help            this text\n"
           "  -V, --version         the version\n"
           "\n"
           "Keys: F2 the options overlay (music and effects volume: Up/Down pick, Left/Right\n"
           "change, F2 or Escape close; the mouse works too), F11 full screen, F3 physics shapes.\n"
           "The window's size, place and full screen, and the volumes, are remembered.\n"
           "Gamepads: the left stick or the D-pad steer the menus, A jumps, B rolls, Start\n"
           "pauses; unplugging a pad in a level pauses it. Mappings for pads SDL does not know\n"
           "are read from gamecontrollerdb.txt in the resource folder and the data folder, and\n"
           "from the SDL_GAMECONTROLLERCONFIG environment variable.\n";
}

ParseResult parseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    // "--name=value" carries the option's first value in the same word; `inline` holds it
    // until the option takes it, and an option that takes none must not be given one.
    std::optional<std::string> inlineValue;
    std::string heldValue; // what need() returned last, kept alive for the caller
    // Returns the current option's next value, or null with error set. The inline value goes first
    // and is used up, so a second call for the same option moves on to the next word. Taking a
    // word advances the loop's own i, which keeps the loop from reading that word as an option.
    auto need = [&](int& i, const char* opt) -> const char* {
        if (inlineValue) {
            heldValue = *inlineValue;
            inlineValue.reset();
            return heldValue.c_str();
        }
        if (i + 1 >= argc) {
            error = std::string(opt) + " needs a value";
            return nullptr;
        }
        // The word is taken whatever it starts with, so in "--frames -5" the -5 reaches the range
        // check instead of being called an unknown option.
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        inlineValue.reset();
        if (a == "--") {
            // The options end here; the launcher takes no other arguments.
            if (i + 1 < argc) {
                error = "unexpected argument '" + std::string(argv[i + 1]) + "'";
                return ParseResult::Error;
            }
            // A "--" as the last word is accepted, and the checks after the loop still run.
            break;
        }
        if (a.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--set=KEY=VALUE" becomes the option "--set" with the
            // value "KEY=VALUE".
            if (const size_t eq = a.find('='); eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a.erase(eq);
            }
        } else if (a != "-h" && a != "-V") {
            // A single dash alone counts as an argument, while "-x" counts as an option. Short
            // forms are compared whole, so "-h=1" ends up here too.
            error = a.size() > 1 && a[0] == '-' ? "unknown option '" + a + "'" : "unexpected argument '" + a + "'";
            return ParseResult::Error;
        }
        const char* v = nullptr;
        long n = 0;
        // A valueless option missing from kFlags would have its "=value" dropped silently, since
        // only need() hands inlineValue on. An unknown name passes this test and is reported by
        // the last branch.
        if (inlineValue && kFlags.count(a)) {
            error = a + " takes no value";
            return ParseResult::Error;
        }
        // Returns at once, so later words go unchecked: "--help --bogus" asks for the help,
        // "--bogus --help" is an error.
        if (a == "--help" || a == "-h") return ParseResult::Help;
        if (a == "--version" || a == "-V") return ParseResult::Version;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--frames") {
            if (!(v = need(i, "--frames"))) return ParseResult::Error;
            // Refusing negative counts keeps -1 free as the default that means run until closed; 0
            // is accepted.
            if (!parseLong(v, n) || n < 0) { error = "--frames needs a whole number >= 0, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.frames = n;
        } else if (a == "--data-dir") {
            if (!(v = need(i, "--data-dir"))) return ParseResult::Error;
            out.dataDir = v;
        } else if (a == "--resources") {
            if (!(v = need(i, "--resources"))) return ParseResult::Error;
            out.resources.emplace_back(v);
        } else if (a == "--seed") {
            if (!(v = need(i, "--seed"))) return ParseResult::Error;
            // The upper limit is the largest 32-bit value, so the cast below cannot wrap a bigger
            // number into a different seed.
            if (!parseLong(v, n) || n < 0 || n > 0xffffffffL) { error = "--seed needs a whole number >= 0, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.seed = unsigned(n);
        } else if (a == "--input") {
            if (!(v = need(i, "--input"))) return ParseResult::Error;
            out.inputFile = v;
        } else if (a == "--record") {
            if (!(v = need(i, "--record"))) return ParseResult::Error;
            out.recordFile = v;
        } else if (a == "--dump") {
            if (!(v = need(i, "--dump"))) return ParseResult::Error;
            out.dumpFile = v;
        } else if (a == "--dump-every") {
            if (!(v = need(i, "--dump-every"))) return ParseResult::Error;
            if (!parseLong(v, n) || n <= 0) { error = "--dump-every needs a whole number > 0, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.dumpEvery = n;
        } else if (a == "--screenshot") {
            if (!(v = need(i, "--screenshot"))) return ParseResult::Error;
            out.screenshotFile = v;
        } else if (a == "--screenshot-window") {
            if (!(v = need(i, "--screenshot-window"))) return ParseResult::Error;
            out.windowScreenshotFile = v;
        } else if (a == "--screenshot-every") {
            if (!(v = need(i, "--screenshot-every"))) return ParseResult::Error;
            if (!parseLong(v, n) || n <= 0) { error = "--screenshot-every needs a whole number > 0, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.screenshotEvery = n;
            // The second value of the same option: "--screenshot-every=60 shots" takes 60 from the
            // first word and shots from the next one.
            if (!(v = need(i, "--screenshot-every"))) return ParseResult::Error;
            out.screenshotDir = v;
        } else if (a == "--set") {
            if (!(v = need(i, "--set"))) return ParseResult::Error;
            // The first '=' ends the key, so "title=a=b" gives the key title and the value a=b. An
            // empty key is refused, an empty value is allowed.
            const char* eq = std::strchr(v, '=');
            if (!eq || eq == v) { error = "--set needs KEY=VALUE, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.settings.emplace_back(std::string(v, eq), std::string(eq + 1));
        } else if (a == "--level") {
            if (!(v = need(i, "--level"))) return ParseResult::Error;
            if (!parseLong(v, n) || n < 1 || n > 24) { error = "--level needs a level number from 1 to 24, got '" + std::string(v) + "'"; return ParseResult::Error; }
            out.level = int(n);
        } else if (a == "--clock") {
            if (!(v = need(i, "--clock"))) return ParseResult::Error;
            int h = 0, m = 0, sec = 0;
            char tail = 0;
            // The %c catches leftovers: exactly three conversions mean nothing followed the
            // seconds, while "12:00:00x" makes four. Each field reads at most two characters, so
            // "123:00:00" stops after 12, where a colon is due.
            if (std::sscanf(v, "%2d:%2d:%2d%c", &h, &m, &sec, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
                sec < 0 || sec > 59) {
                error = "--clock needs a time of day HH:MM:SS (e.g. 23:59:30), got '" + std::string(v) + "'";
                return ParseResult::Error;
            }
            // Seconds since midnight: 23:59:30 gives 82800 + 3540 + 30 = 86370.
            out.clockStart = h * 3600 + m * 60 + sec;
        } else if (a == "--jungle") {
            out.jungle = true;
        } else if (a == "--level-file") {
            if (!(v = need(i, "--level-file"))) return ParseResult::Error;
            out.levelFile = v;
        } else if (a == "--preview") {
            if (!(v = need(i, "--preview"))) return ParseResult::Error;
            const std::string what = v;
            // Two forms share this option. A name that ends in lower-case ".xml" with something
            // before it is a level file; anything else must be a number, so "7" previews level 7
            // and ".xml" alone is refused.
            if (what.size() > 4 && what.compare(what.size() - 4, 4, ".xml") == 0) {
                out.levelFile = what;
                // A level file takes city level 1's slot. parseLong does not run in this case, so
                // n would still be 0, the value previewLevel has when no preview is wanted.
                n = 1;
            } else if (!parseLong(v, n) || n < 1 || n > 24) {
                error = "--preview needs a level number from 1 to 24 or a level file FILE.xml, got '" + what + "'";
                return ParseResult::Error;
            }
            out.previewLevel = int(n);
            if (!(v = need(i, "--preview"))) return ParseResult::Error;
            out.previewFile = v;
        } else if (a == "--window") {
            if (!(v = need(i, "--window"))) return ParseResult::Error;
            int w = 0, h = 0;
            char tail = 0;
            // As with --clock, one conversion too many means trailing text: "1280x960" passes and
            // "1280x960px" does not. The lower limits also rule out zero and negative sizes.
            if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 48) {
                error = "--window needs WIDTHxHEIGHT (e.g. 1280x960), got '" + std::string(v) + "'";
                return ParseResult::Error;
            }
            out.windowWidth = w;
            out.windowHeight = h;
            // Tells an explicit 1024x768 from the untouched default, which has the same numbers.
            out.windowGiven = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
            out.fullscreenGiven = true;
        } else if (a == "--mute") {
            out.mute = true;
        } else if (a == "--software") {
            out.software = true;
        } else if (a == "--debug-draw") {
            out.debugDraw = true;
        } else if (a == "--no-vsync") {
            out.vsync = false;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else {
            error = "unknown option '" + a + "'";
            return ParseResult::Error;
        }
    }
    // Checked only now so that "--dump-every 10 --dump a.json" works as well as the reverse order.
    if (out.dumpEvery > 0 && out.dumpFile.empty()) {
        error = "--dump-every needs --dump FILE";
        return ParseResult::Error;
    }
    if (out.level > 0 && out.jungle) {
        error = "--level and --jungle exclude each other";
        return ParseResult::Error;
    }
    // --preview FILE.xml is caught here as well because it fills levelFile; --preview with a
    // number leaves levelFile empty.
    if (!out.levelFile.empty() && (out.level > 0 || out.jungle)) {
        error = "a level file plays in city level 1's slot: --level-file and --preview FILE.xml go without --level "
                "and --jungle";
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

} // namespace desktop
