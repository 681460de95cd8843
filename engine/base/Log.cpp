/*
 * Takes each log line through one path: the text is cut to the byte limit, compared with a short
 * window of recent distinct lines, and then either counted as a repeat or emitted to stderr, the
 * kept lines and the sinks. All of it shares one process-wide state with no locking, so callers
 * must stay on one thread. Repeat reports go straight to the emit step, so they never enter the
 * window themselves. A capture is a sink that lives as long as its object.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <utility>

namespace eng {
namespace {

struct Recent {
    std::string line;
    Log::Level level = Log::Level::Notice;
    size_t repeats = 0;  // times written again after the first
    size_t reported = 0; // repeats already reported
};

struct LogState {
    std::vector<std::pair<int, Log::LevelSink>> sinks;
    std::deque<std::string> kept;
    std::deque<Recent> recent; // oldest first
    int nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

constexpr const char* kEllipsis = "\xE2\x80\xA6"; // "…", 3 bytes

// `line` cut to at most `limit` bytes, ellipsis included, never inside a UTF-8 sequence.
std::string capped(const std::string& line, size_t limit) {
    if (line.size() <= limit) return line;
    // Leaves room for the 3-byte ellipsis, so `limit` must be at least 3. With 500 the cut starts
    // at 497 and moves back while it points at a continuation byte.
    size_t cut = limit - 3;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + kEllipsis;
}

void emit(Log::Level level, const std::string& line) {
    LogState& s = state();
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    s.kept.push_back(line);
    if (s.kept.size() > Log::kKeptLines) s.kept.pop_front();
    // Copy: a sink may remove itself or others while being called.
    auto sinks = s.sinks;
    for (auto& entry : sinks) entry.second(level, line);
}

// Reports the running total, not the increase: a line reported at 10 that leaves the window after
// 12 repeats says 12. The prefix takes up bytes, so a long line is capped again.
void reportRepeats(Recent& r) {
    if (r.repeats == r.reported) return;
    r.reported = r.repeats;
    emit(r.level, capped(std::string(kEllipsis) + " repeated " + std::to_string(r.repeats) + " times: " + r.line,
                Log::kMaxLineBytes));
}

// 1 is excluded, so a single repeat stays silent: 100 divides down to 1 and passes, 20 stops at 2
// and fails.
bool isPowerOfTen(size_t n) {
    if (n < 10) return false;
    while (n % 10 == 0) n /= 10;
    return n == 1;
}

void writeAt(Log::Level level, const std::string& text) {
    LogState& s = state();
    // Capping comes before the comparison, so lines that differ only past the cut count as equal.
    // The level is not compared; a repeat keeps that of the first.
    std::string line = capped(text, Log::kMaxLineBytes);
    for (auto it = s.recent.begin(); it != s.recent.end(); ++it) {
        if (it->line != line) continue;
        Recent r = std::move(*it);
        s.recent.erase(it);
        if (isPowerOfTen(++r.repeats)) reportRepeats(r);
        s.recent.push_back(std::move(r)); // a flooding line stays in the window
        return;
    }
    // Entered before emitting, so a sink that logs the same line again is counted instead of
    // recursing.
    s.recent.push_back(Recent{line, level});
    if (s.recent.size() > Log::kRecentLines) {
        Recent old = std::move(s.recent.front());
        s.recent.pop_front();
        reportRepeats(old);
    }
    emit(level, line);
}

} // namespace

void Log::write(const std::string& text) { writeAt(Level::Notice, text); }
void Log::debug(const std::string& text) { writeAt(Level::Debug, text); }

void Log::flushRepeats() {
    for (auto& r : state().recent) reportRepeats(r);
}

void Log::resetRepeats() {
    flushRepeats();
    state().recent.clear();
}

void Log::writef(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    write(buf);
}

int Log::addSink(Sink sink) {
    return addSink(LevelSink([sink = std::move(sink)](Level, const std::string& line) { sink(line); }));
}

int Log::addSink(LevelSink sink) {
    LogState& s = state();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

std::vector<std::string> Log::lines() {
    const auto& kept = state().kept;
    return {kept.begin(), kept.end()};
}

void Log::clearLines() { state().kept.clear(); }

void Log::setEcho(bool echo) { state().echo = echo; }
bool Log::isEchoing() { return state().echo; }

LogCapture::LogCapture() {
    // Runs before the sink is added, so pending counts go to the earlier sinks and not into this
    // capture.
    Log::resetRepeats();
    m_id = Log::addSink([this](const std::string& line) { m_lines.push_back(line); });
}

LogCapture::~LogCapture() { Log::removeSink(m_id); }

bool LogCapture::contains(const std::string& needle) const { return count(needle) > 0; }

size_t LogCapture::count(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : m_lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

} // namespace eng
