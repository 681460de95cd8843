#pragma once
// The engine log. Every line goes to stderr and to every registered sink; the log also
// keeps the lines of this run (capped) so dumps can list them.
//
// A line is a notice (write: something went wrong or differs from what was asked, which
// a player may need to know) or a debug trace (debug: what the game did). Sinks that take
// a Level can tell them apart (the desktop launcher keeps traces out of the terminal).
//
// Hostile input must not flood it: a line longer than kMaxLineBytes is cut there (at a
// character boundary, ending in "…"), and a line equal to one of the last kRecentLines
// distinct lines is not written again but counted. The count is reported as
// "… repeated N times: <line>" when it reaches 10, 100, 1000, ..., when the line leaves
// the recent window, and on flushRepeats().
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Log {
public:
    using Sink = std::function<void(const std::string&)>;
    enum class Level { Notice, Debug };
    using LevelSink = std::function<void(Level, const std::string&)>;

    static void write(const std::string& line);
    static void debug(const std::string& line);
    // printf-style convenience.
    static void writef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Returns an id for removeSink. Sinks are called in the order added.
    static int addSink(Sink sink);
    static int addSink(LevelSink sink);
    static void removeSink(int id);

    // Lines written so far in this process (the oldest are dropped past kKeptLines).
    static std::vector<std::string> lines();
    static void clearLines();
    // When false, lines are not echoed to stderr (sinks and the kept lines still see them).
    static void setEcho(bool echo);
    static bool isEchoing();
    // Writes the counts of repeats not reported yet (before a dump, at the end of a run).
    static void flushRepeats();
    // Reports pending repeats and forgets the recent lines: the next line is new again.
    static void resetRepeats();

    static constexpr size_t kKeptLines = 2000;
    static constexpr size_t kMaxLineBytes = 500;
    static constexpr size_t kRecentLines = 8;
};

// Captures log lines for the lifetime of the object (tests). A capture starts a fresh
// repeat window, so a line written before it is seen again inside it.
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
