#include "InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {
namespace {

bool toLong(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool toFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return *end == '\0' && std::isfinite(v);
}

std::string trimmedNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

} // namespace

bool parseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out,
                      std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    out.clear();
    auto fail = [&](const std::string& what) {
        error = fileName + ":" + std::to_string(lineNo) + ": expected " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty()) continue;
        ScriptEvent e{};
        if (!toLong(f[0], e.frame) || e.frame < 0) return fail("a frame number >= 0 at the start of the line, got '" + f[0] + "'");
        if (f.size() < 2) return fail("an event after the frame number (down, move, up, back, background, foreground)");
        const std::string& kind = f[1];
        if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down" ? ScriptEvent::Kind::Down : kind == "move" ? ScriptEvent::Kind::Move : ScriptEvent::Kind::Up;
            if (f.size() != 5) return fail("'" + kind + " ID X Y' (touch id and design-point coordinates)");
            long id = 0;
            if (!toLong(f[2], id) || id < 0) return fail("a touch id >= 0, got '" + f[2] + "'");
            e.id = int(id);
            if (!toFloat(f[3], e.x)) return fail("an x coordinate, got '" + f[3] + "'");
            if (!toFloat(f[4], e.y)) return fail("a y coordinate, got '" + f[4] + "'");
        } else if (kind == "back" || kind == "background" || kind == "foreground") {
            e.kind = kind == "back" ? ScriptEvent::Kind::Back
                   : kind == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
            if (f.size() != 2) return fail("nothing after '" + kind + "'");
        } else {
            return fail("an event (down, move, up, back, background, foreground), got '" + kind + "'");
        }
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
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
    }
    return s + " " + std::to_string(e.id) + " " + trimmedNumber(e.x) + " " + trimmedNumber(e.y);
}

} // namespace desktop
