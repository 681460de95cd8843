#pragma once
// The engine log. Every line goes to stderr and to every registered sink; the log also
// keeps the lines of this run (capped) so dumps can list them.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    static void write(const std::string& line);
    // printf-style convenience.
    static void writef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Returns an id for removeSink. Sinks are called in the order added.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Lines written so far in this process (the oldest are dropped past kKeptLines).
    static std::vector<std::string> lines();
    static void clearLines();
    // When false, lines are not echoed to stderr (sinks and the kept lines still see them).
    static void setEcho(bool echo);

    static constexpr size_t kKeptLines = 2000;
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& needle) const;
    size_t count(const std::string& needle) const;

private:
    int m_id;
    std::vector<std::string> m_lines;
};

} // namespace eng
