#pragma once
// The built mirelock3 binary run as a child process, as a user or a service manager runs
// it: its stderr collected into a file, an optional pipe on descriptor 3 (pass
// "/dev/fd/3" as an output file and read what it writes as it writes it), an optional
// limit on the size of any file it writes (a disk that fills up at that size), extra
// environment variables.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace test {

inline std::string launcherBinary() { return std::string(MIRELOCK_BUILD_DIR) + "/desktop/mirelock3"; }

// How many times `needle` stands in `text` (overlapping ones counted), to count the lines
// a run wrote about one thing.
inline size_t countOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class LauncherProcess {
public:
    struct Setup {
        std::string binary = launcherBinary();
        std::vector<std::string> args;
        std::vector<std::string> env;    // NAME=VALUE, before (so over) this process's
        std::string stderrFile;          // "" = inherit
        bool pipeOnFd3 = false;
        long long fileSizeLimit = -1;    // bytes; -1 = none
        std::vector<int> ignoredSignals; // started with these ignored (as nohup does SIGHUP)
    };

    explicit LauncherProcess(const Setup& s) {
        // Everything the child needs is built before the fork: it may not allocate.
        m_binary = s.binary;
        m_strings.push_back(m_binary);
        m_strings.insert(m_strings.end(), s.args.begin(), s.args.end());
        const size_t argc = m_strings.size();
        m_strings.insert(m_strings.end(), s.env.begin(), s.env.end()); // first: getenv takes the first
        for (char** e = environ; *e; ++e) m_strings.emplace_back(*e);
        for (size_t i = 0; i < m_strings.size(); ++i) (i < argc ? m_argv : m_envp).push_back(m_strings[i].data());
        m_argv.push_back(nullptr);
        m_envp.push_back(nullptr);
        int fds[2] = {-1, -1};
        if (s.pipeOnFd3 && ::pipe2(fds, O_CLOEXEC) != 0) return;
        // The smallest pipe there is (one page): the child can never be more than a line
        // or so ahead of what was read, so what is read shows where the child is.
        if (s.pipeOnFd3) ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
        m_pid = ::fork();
        if (m_pid == 0) {
            // The child: only async-signal-safe calls until exec. It starts as from a
            // terminal, whatever started the tests (a background job ignores SIGINT and
            // SIGQUIT, and an ignored signal stays ignored across exec).
            for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(sig, SIG_DFL);
            for (int sig : s.ignoredSignals) ::signal(sig, SIG_IGN);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (s.pipeOnFd3) ::dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
            if (!s.stderrFile.empty()) {
                const int err = ::open(s.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err >= 0) ::dup2(err, 2);
            }
            if (s.fileSizeLimit >= 0) {
                const rlimit lim{rlim_t(s.fileSizeLimit), rlim_t(s.fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &lim);
                ::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
            }
            ::execve(m_binary.c_str(), m_argv.data(), m_envp.data());
            ::_exit(127);
        }
        if (s.pipeOnFd3) {
            ::close(fds[1]);
            m_pipe = fds[0];
        }
    }
    ~LauncherProcess() {
        if (m_pipe >= 0) ::close(m_pipe);
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // The next line the child wrote to descriptor 3, without its '\n'; false at the end.
    bool readLine(std::string& line) {
        line.clear();
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            char chunk[65536];
            const ssize_t n = m_pipe >= 0 ? ::read(m_pipe, chunk, sizeof chunk) : 0;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                line = std::move(m_buffer);
                m_buffer.clear();
                return !line.empty();
            }
            m_buffer.append(chunk, size_t(n));
        }
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    // The raw wait status (WIFEXITED, WEXITSTATUS, WIFSIGNALED...).
    int wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_waited = true;
        return status;
    }

private:
    std::string m_binary;
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv, m_envp;
    pid_t m_pid = -1;
    int m_pipe = -1;
    bool m_waited = false;
    std::string m_buffer;
};

} // namespace test
