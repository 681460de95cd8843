/*
 * Turns the text of an input script into a list of events ordered by frame, and turns single
 * events back into lines of that text. Loading a file reads it whole and hands the text to the
 * parser, which splits each line into words, checks them with the strict number readers and the
 * key table, and stops at the first bad line with a message. Reading and writing share the key
 * table, so a key written by name is found again by that name. No state is kept between calls.
 */
#include "InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ShortestDecimal.h"

namespace desktop {
namespace {

// The whole word must be a number: "12x" leaves end at the x and is refused. errno is cleared
// first because strtol sets it on overflow but does not reset it on success. A minus sign passes,
// so callers check the range themselves.
bool toLong(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Overflow comes back from strtof as infinity, so the finite check refuses "1e99" along with "inf"
// and "nan".
bool toFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return *end == '\0' && std::isfinite(v);
}

struct NamedKey {
    const char* name;
    eng::KeyCode key;
};
// The first name of a key is the one written; SDL names Escape and Backspace apart, and
// both are the back key here.
constexpr NamedKey kKeys[] = {
    {"Escape", eng::KeyCode::KEY_BACK},    {"Backspace", eng::KeyCode::KEY_BACK},
    {"Space", eng::KeyCode::KEY_SPACE},    {"Return", eng::KeyCode::KEY_ENTER},
    {"Tab", eng::KeyCode::KEY_TAB},        {"Up", eng::KeyCode::KEY_UP_ARROW},
    {"Down", eng::KeyCode::KEY_DOWN_ARROW}, {"Left", eng::KeyCode::KEY_LEFT_ARROW},
    {"Right", eng::KeyCode::KEY_RIGHT_ARROW}, {"P", eng::KeyCode::KEY_P},
    {"Y", eng::KeyCode::KEY_Y},            {"N", eng::KeyCode::KEY_N},
    {"A", eng::KeyCode::KEY_A},
    {"Menu", eng::KeyCode::KEY_MENU},
    {"F2", eng::KeyCode::KEY_F2}, // the launcher's options overlay, not the game's
};

// Quoted in the error messages only; a new event needs its own branch in parseInputScript as well
// as its word here.
constexpr const char* kEvents = "down, move, up, back, key, background, foreground, focus";

// The first character must be a digit because strtoull accepts a minus sign and wraps the result:
// "-18446744073709551615" would come out as 1. 4294967295 is accepted, 4294967296 is not.
bool toId(const std::string& s, uint32_t& v) {
    if (s.empty() || s[0] < '0' || s[0] > '9') return false; // no sign, no space
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n > UINT32_MAX) return false;
    v = static_cast<uint32_t>(n);
    return true;
}

// The shortest text that reads back as exactly `v`.
std::string shortestNumber(float v) { return shortestDecimalText(v); }

} // namespace

// An empty result marks a key that scripts cannot name; GameRun::recordInput leaves such keys out
// of the recording.
std::string keyName(eng::KeyCode key) {
    for (const auto& k : kKeys)
        if (k.key == key) return k.name;
    return {};
}

// The match is exact, case included: "space" gives KEY_NONE, which the parser reports as an
// unknown key.
eng::KeyCode keyFromName(const std::string& name) {
    for (const auto& k : kKeys)
        if (name == k.name) return k.key;
    return eng::KeyCode::KEY_NONE;
}

std::string keyNames() {
    std::string out;
    for (const auto& k : kKeys) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

bool parseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out,
                      std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    out.clear();
    // Returns false every time, so a check can report and leave in one statement. Events parsed
    // before the bad line stay in out.
    auto fail = [&](const std::string& what) {
        error = fileName + ":" + std::to_string(lineNo) + ": expected " + what;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message matches the file.
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> f;
        // Splitting on whitespace also drops the carriage return of files with CRLF line ends.
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty()) continue;
        ScriptEvent e{};
        if (!toLong(f[0], e.frame) || e.frame < 0) return fail("a frame number >= 0 at the start of the line, got '" + f[0] + "'");
        if (f.size() < 2) return fail("an event after the frame number (" + std::string(kEvents) + ")");
        const std::string& kind = f[1];
        if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down" ? ScriptEvent::Kind::Down : kind == "move" ? ScriptEvent::Kind::Move : ScriptEvent::Kind::Up;
            if (f.size() != 5) return fail("'" + kind + " ID X Y' (touch id and design-point coordinates)");
            if (!toId(f[2], e.id)) return fail("a touch id from 0 to 4294967295, got '" + f[2] + "'");
            if (!toFloat(f[3], e.x)) return fail("an x coordinate, got '" + f[3] + "'");
            if (!toFloat(f[4], e.y)) return fail("a y coordinate, got '" + f[4] + "'");
        } else if (kind == "key") {
            if (f.size() != 4 || (f[2] != "down" && f[2] != "up")) return fail("'key down NAME' or 'key up NAME'");
            e.kind = f[2] == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
            e.key = keyFromName(f[3]);
            if (e.key == eng::KeyCode::KEY_NONE) return fail("a key name (" + keyNames() + "), got '" + f[3] + "'");
        } else if (kind == "focus") {
            if (f.size() != 3 || f[2] != "lost") return fail("'focus lost'");
            e.kind = ScriptEvent::Kind::FocusLost;
        } else if (kind == "back" || kind == "background" || kind == "foreground") {
            e.kind = kind == "back" ? ScriptEvent::Kind::Back
                   : kind == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
            if (f.size() != 2) return fail("nothing after '" + kind + "'");
        } else {
            return fail("an event (" + std::string(kEvents) + "), got '" + kind + "'");
        }
        out.push_back(e);
    }
    // The launcher walks the list with an index that only moves forward, so frames must ascend.
    // Stability keeps a down and an up of the same frame in file order.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    std::error_code ec;
    // Checked apart because opening a directory for reading can succeed on Linux.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a directory, not an input script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    // An empty file is a valid script with no events.
    return parseInputScript(ss.str(), path, out, error);
}

std::string formatScriptEvent(const ScriptEvent& e) {
    std::string s = std::to_string(e.frame) + " ";
    switch (e.kind) {
    case ScriptEvent::Kind::Down: s += "down"; break;
    case ScriptEvent::Kind::Move: s += "move"; break;
    case ScriptEvent::Kind::Up: s += "up"; break;
    case ScriptEvent::Kind::Back: return s + "back";
    case ScriptEvent::Kind::Background: return s + "background";
    case ScriptEvent::Kind::Foreground: return s + "foreground";
    case ScriptEvent::Kind::FocusLost: return s + "focus lost";
    case ScriptEvent::Kind::KeyDown: return s + "key down " + keyName(e.key);
    case ScriptEvent::Kind::KeyUp: return s + "key up " + keyName(e.key);
    }
    // Only touches get here; the other kinds have returned their whole line above. A KeyDown of
    // KEY_BACK at frame 210, for one, gives "210 key down Escape", even if it was read as
    // Backspace.
    return s + " " + std::to_string(e.id) + " " + shortestNumber(e.x) + " " + shortestNumber(e.y);
}

} // namespace desktop
