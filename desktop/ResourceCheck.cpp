/*
 * Compares the resources a manifest lists with what can be found and read, and turns the outcome
 * into an exit status. checkResources() parses the manifest, goes through the sheets first to
 * gather their frame names, then checks the other entries against those names or the disk.
 * checkInstall() runs that check, sends required problems to stderr and optional ones to the log,
 * and lets refuse() decide.
 */
#include "ResourceCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "assets/FileUtils.h"
#include "base/Log.h"
#include "xml/SaxReader.h"

namespace desktop {
namespace {

constexpr const char* kManifest = "manifest.txt";
constexpr const char* kFontAliases = "fonts/aliases.txt";

// "" when the file at `path` opens and gives its first byte, else what is wrong.
std::string unreadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("unreadable: ") + std::strerror(errno);
    // Opening alone proves too little: on Linux a directory opens for reading and fails only at
    // the read. The loop tries again when a signal interrupts it.
    char byte = 0;
    ssize_t n;
    do n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    // Kept because close() may overwrite errno before the message is made.
    const int err = errno;
    ::close(fd);
    if (n < 0) return std::string("unreadable: ") + std::strerror(err);
    if (n == 0) return "empty";
    return {};
}

// The frame names and the texture of a ".plist" sheet: the keys of the top dictionary's
// "frames" dictionary, and the string after "textureFileName" in "metadata".
class SheetIndex : public eng::SaxDelegate {
public:
    std::set<std::string> frames;
    std::string texture;

    void startElement(const std::string& name, const Attributes&) override {
        if (name == "dict") {
            ++m_dictDepth;
            // Depth 1 is the top dictionary. One opened at depth 2 takes its section name from the
            // last key read at depth 1, so the key "frames" followed by a dictionary starts the
            // section "frames".
            if (m_dictDepth == 2) m_section = m_lastKeyAtTop;
        }
        m_text.clear();
        m_inText = name == "key" || name == "string";
    }
    void endElement(const std::string& name) override {
        if (name == "dict") {
            if (m_dictDepth == 2) m_section.clear();
            --m_dictDepth;
        } else if (name == "key") {
            // Keys at depth 3 and below, such as the fields inside one frame's own dictionary,
            // match none of these tests and are ignored.
            if (m_dictDepth == 1) m_lastKeyAtTop = m_text;
            if (m_dictDepth == 2 && m_section == "frames") frames.insert(m_text);
            if (m_dictDepth == 2) m_lastKeyInSection = m_text;
        } else if (name == "string" && m_dictDepth == 2 && m_section == "metadata" &&
                   (m_lastKeyInSection == "textureFileName" ||
                    (m_lastKeyInSection == "realTextureFileName" && texture.empty()))) {
            // textureFileName wins in whichever order the two keys come: it overwrites what is
            // there, while realTextureFileName fills in only an empty texture.
            texture = m_text;
        }
        m_inText = false;
    }
    void textHandler(const std::string& text) override {
        // A SAX reader may hand over one text in several pieces, so they are joined until the
        // element ends.
        if (m_inText) m_text += text;
    }

private:
    int m_dictDepth = 0;
    std::string m_lastKeyAtTop, m_section, m_lastKeyInSection, m_text;
    bool m_inText = false;
};

// Reads lines of an alias, a tab and a target file. Without the file the map is empty and fonts
// are looked up by name alone; when an alias comes twice, the later line wins.
std::map<std::string, std::string> fontAliases() {
    std::map<std::string, std::string> aliases;
    auto text = eng::FileUtils::getInstance().getStringFromFile(kFontAliases);
    if (!text) return aliases;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string target = line.substr(tab + 1);
        while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
        aliases[line.substr(0, tab)] = target;
    }
    return aliases;
}

struct Entry {
    std::string kind, name;
    bool required = false;
};

} // namespace

bool ResourceCheck::refuse() const {
    if (!manifestFound) return true;
    for (const auto& p : problems)
        if (p.required) return true;
    return false;
}

ResourceCheck checkResources() {
    ResourceCheck result;
    const auto& files = eng::FileUtils::getInstance();
    const auto manifest = files.getStringFromFile(kManifest);
    if (!manifest) return result;
    result.manifestFound = true;

    std::vector<Entry> entries;
    std::istringstream in(*manifest);
    std::string line;
    // Blank and comment lines are counted too, so the number in the log message is the line's
    // place in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        Entry e;
        // The second search runs only when the first tab was found: npos + 1 wraps to 0 and would
        // search from the start again.
        const auto a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b != std::string::npos) {
            e.kind = line.substr(0, a);
            e.name = line.substr(a + 1, b - a - 1);
            const std::string need = line.substr(b + 1);
            e.required = need == "required";
            // The last field has to match one of the two words exactly. Other lines, and those
            // with an empty name, fall through to the log message and are skipped.
            if (!e.name.empty() && (e.required || need == "optional")) {
                entries.push_back(std::move(e));
                continue;
            }
        }
        eng::Log::write(std::string("resources: ") + kManifest + ":" + std::to_string(number) +
                        ": not <kind> <name> required|optional; skipped");
    }

    auto problem = [&](const Entry& e, std::string what) {
        result.problems.push_back({e.name, std::move(what), e.required});
    };
    const auto aliases = fontAliases();
    // Sheets first: their frames are looked for in them, and a sheet that cannot be read
    // is one line, not one more for each of its frames.
    std::set<std::string> frames;
    std::string sheetsRead; // "Hurdle.plist" (the first one) for the frames' lines
    // Once a sheet has failed, frames are no longer checked at all, since a name not found could
    // belong to that sheet.
    bool sheetsWhole = true;
    for (const Entry& e : entries) {
        if (e.kind != "sheet") continue;
        const std::string path = files.fullPathForFilename(e.name);
        // An empty string means no fault so far. Each later test runs only while it is empty, so
        // the first fault found is the one reported.
        std::string what = path.empty() ? "missing" : unreadable(path);
        SheetIndex sheet;
        std::string error;
        if (what.empty() && !eng::SaxReader::parseFile(path, sheet, &error)) what = "unreadable: " + error;
        if (what.empty() && sheet.texture.empty()) what = "names no texture";
        if (what.empty()) {
            const auto slash = e.name.rfind('/');
            // The texture is looked up beside its sheet: "ui/Main.plist" naming "Main.png" gives
            // "ui/Main.png".
            const std::string texture = (slash == std::string::npos ? "" : e.name.substr(0, slash + 1)) + sheet.texture;
            const std::string texPath = files.fullPathForFilename(texture);
            const std::string texWhat = texPath.empty() ? "missing" : unreadable(texPath);
            if (!texWhat.empty()) what = "its texture " + texture + ": " + texWhat;
        }
        if (!what.empty()) {
            problem(e, what);
            sheetsWhole = false;
            continue;
        }
        frames.insert(sheet.frames.begin(), sheet.frames.end());
        if (sheetsRead.empty()) sheetsRead = e.name;
    }
    for (const Entry& e : entries) {
        if (e.kind == "sheet") continue;
        if (e.kind == "frame") {
            if (sheetsWhole && !frames.count(e.name))
                problem(e, "not in " + (sheetsRead.empty() ? std::string("any sheet") : sheetsRead));
            continue;
        }
        std::string path;
        if (e.kind == "font") {
            // An alias whose target is not found does not settle it: the plain name is tried next,
            // then the same name under "fonts/".
            if (auto alias = aliases.find(e.name); alias != aliases.end()) path = files.fullPathForFilename(alias->second);
            if (path.empty()) path = files.fullPathForFilename(e.name);
            if (path.empty()) path = files.fullPathForFilename("fonts/" + e.name);
        } else {
            path = files.fullPathForFilename(e.name);
        }
        std::string what = path.empty() ? "missing" : unreadable(path);
        if (!what.empty()) problem(e, what);
    }
    return result;
}

int checkInstall(const std::vector<std::string>& roots) {
    const ResourceCheck check = checkResources();
    if (!check.manifestFound) {
        std::string where;
        for (const auto& r : roots) where += (where.empty() ? "" : ", ") + r;
        std::fprintf(stderr, "mirelock3: no resource folder found: no %s in %s (is the game's data installed?)\n",
                     kManifest, where.empty() ? "(no folder)" : where.c_str());
        return 1;
    }
    // The verdict waits until the loop is done, so a single start reports every problem and not
    // just the first required one.
    for (const auto& p : check.problems) {
        if (p.required)
            std::fprintf(stderr, "mirelock3: resources: %s: %s; a level cannot be played without it, not starting\n",
                         p.name.c_str(), p.what.c_str());
        else {
            eng::Log::write("resources: " + p.name + ": " + p.what + "; playing without it");
            eng::FileUtils::getInstance().noteReportedMissing(p.name);
        }
    }
    return check.refuse() ? 1 : 0;
}

} // namespace desktop
