/*
 * Routes the engine log into a size-limited file for the length of a run. Opening keeps a
 * duplicate of standard output, points the descriptor at the file, silences the log's echo and
 * registers a sink. From then on each logged line reaches write(), which stamps it, appends it and
 * rolls the file over once it has grown past the limit. The destructor undoes these steps, or just
 * the echo setting after useTerminal().
 */
#include "LogFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/Log.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// "… repeated N times: LINE" reports: counts of a line the terminal has seen already.
bool isRepeatReport(const std::string& line) { return line.rfind("\xE2\x80\xA6 repeated ", 0) == 0; }

} // namespace

std::string LogFile::defaultDir(const std::string& folder) {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/" + folder;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/" + folder;
    return {};
}

bool LogFile::open(const std::string& dir, const std::string& name, std::string* error) {
    if (dir.empty()) {
        if (error) *error = "no state folder (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    m_path = (fs::path(dir) / name).string();
    // For a file that does not exist yet, file_size sets ec and returns the largest possible
    // value, which passes the size test. The check of ec, made after the call, keeps that case
    // from rotating.
    if (fs::file_size(m_path, ec) > kMaxBytes && !ec) rotate();
    if (!reopen(error)) return false;
    // Text still in the buffer belongs to the terminal, so it has to leave before the descriptor
    // changes its target.
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    pointStdoutHere();
    m_echoed = eng::Log::isEchoing();
    eng::Log::setEcho(false);
    m_sink = eng::Log::addSink(eng::Log::LevelSink(
        [this](eng::Log::Level level, const std::string& line) { write(level == eng::Log::Level::Notice, line); }));
    return true;
}

void LogFile::useTerminal() {
    if (m_file || m_terminal) return;
    m_terminal = true;
    m_echoed = eng::Log::isEchoing();
    eng::Log::setEcho(true);
}

LogFile::~LogFile() {
    if (m_terminal) eng::Log::setEcho(m_echoed);
    if (!m_file) return;
    eng::Log::removeSink(m_sink);
    eng::Log::setEcho(m_echoed);
    std::fflush(stdout);
    if (m_savedStdout >= 0) {
        ::dup2(m_savedStdout, STDOUT_FILENO);
        ::close(m_savedStdout);
    }
    std::fclose(m_file);
}

bool LogFile::reopen(std::string* error) {
    // Appending: standard output shares the file's description, so the game's prints and
    // the log's lines each land at the end instead of over one another.
    std::FILE* f = std::fopen(m_path.c_str(), "a");
    if (!f) {
        if (error) *error = m_path + ": " + std::strerror(errno);
        return false;
    }
    // The old stream is closed only once the new one is open, so a failed reopen leaves m_file
    // usable.
    if (m_file) std::fclose(m_file);
    m_file = f;
    std::error_code ec;
    const auto size = fs::file_size(m_path, ec);
    m_size = ec ? 0 : size;
    return true;
}

void LogFile::rotate() {
    std::error_code ec;
    fs::rename(m_path, m_path + ".1", ec); // replaces the older one
}

void LogFile::pointStdoutHere() {
    if (m_savedStdout < 0) return;
    std::fflush(stdout);
    ::dup2(::fileno(m_file), STDOUT_FILENO);
}

void LogFile::write(bool notice, const std::string& line) {
    if (notice && !isRepeatReport(line) && m_toldTerminal.insert(line).second)
        std::fprintf(stderr, "mirelock3: %s\n", line.c_str());
    std::fflush(stdout); // what the game printed goes before this line
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const int n = std::fprintf(m_file, "%s %s\n", stamp, line.c_str());
    std::fflush(m_file);
    if (n > 0) m_size += std::uintmax_t(n);
    if (m_size > kMaxBytes) {
        rotate();
        // Standard output still refers to the renamed file here, so it has to be pointed at the
        // new one.
        if (reopen(nullptr)) pointStdoutHere();
    }
}

} // namespace desktop
