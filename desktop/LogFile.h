#pragma once
// Where the engine's log goes in a player's run, so that the terminal stays quiet: every
// line (notices and debug traces) into a log file in the user's state folder, and each
// notice once to stderr as well. For as long as the file is open, standard output points
// at it too, so nothing the game prints during play reaches the terminal.
//
// The file is kept small: one that has grown past kMaxBytes is renamed to NAME.1 (the
// one before goes) and a new one is begun, at opening and while the run writes.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace desktop {

class LogFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 256 * 1024;

    // $XDG_STATE_HOME/FOLDER when that is an absolute path, else ~/.local/state/FOLDER;
    // "" without either.
    static std::string defaultDir(const std::string& folder);

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Makes `dir`, opens dir/name for appending and takes over the engine log and standard
    // output. False, with the reason, when the file cannot be opened (nothing is changed).
    bool open(const std::string& dir, const std::string& name, std::string* error);
    // Instead of a file: every line to stderr as it is written (--verbose), until the end.
    void useTerminal();
    const std::string& path() const { return m_path; }

private:
    void write(bool notice, const std::string& line);
    bool reopen(std::string* error);
    void rotate();
    void pointStdoutHere();

    std::string m_path;
    std::FILE* m_file = nullptr;
    std::uintmax_t m_size = 0;
    int m_sink = 0;
    bool m_echoed = true; // the log's echo to stderr before, put back at the end
    bool m_terminal = false;
    int m_savedStdout = -1;              // the terminal's standard output, given back at the end
    std::set<std::string> m_toldTerminal; // notices already on stderr
};

} // namespace desktop
