#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <utility>

namespace eng {
namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::deque<std::string> kept;
    int nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void Log::write(const std::string& line) {
    LogState& s = state();
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    s.kept.push_back(line);
    if (s.kept.size() > kKeptLines) s.kept.pop_front();
    // Copy: a sink may remove itself or others while being called.
    auto sinks = s.sinks;
    for (auto& entry : sinks) entry.second(line);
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

LogCapture::LogCapture() {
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
