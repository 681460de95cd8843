// Input scripts: any text parses or is refused with a message, and what parses writes out
// and reads back as the same events (what --record writes, --input replays).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<desktop::ScriptEvent> events;
    std::string error;
    if (!desktop::parseInputScript(text, "fuzz.txt", events, error)) {
        fuzz::require(error.rfind("fuzz.txt:", 0) == 0, "a refused script names the file and line");
        return 0;
    }
    std::string written;
    for (const auto& e : events) written += desktop::formatScriptEvent(e) + "\n";
    std::vector<desktop::ScriptEvent> again;
    fuzz::require(desktop::parseInputScript(written, "again.txt", again, error), "a written script reads back");
    fuzz::require(again.size() == events.size(), "as many events");
    for (size_t i = 0; i < events.size(); ++i) {
        const auto &a = events[i], &b = again[i];
        fuzz::require(a.kind == b.kind && a.frame == b.frame && a.id == b.id && a.key == b.key, "the same event");
        fuzz::require(std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0,
                      "the same coordinates, bit for bit");
    }
    return 0;
}
