#include "base/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace eng {

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool OutputFile::open(const std::string& path) {
    close();
    m_error.clear();
    m_size = 0;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    return true;
}

void OutputFile::fail(int err) {
    if (m_error.empty()) m_error = std::strerror(err ? err : EIO);
}

bool OutputFile::write(std::string_view bytes) {
    if (m_fd < 0 && m_error.empty()) m_error = "not open";
    if (failed()) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        if (n == 0) { // a device that takes nothing and says nothing: treat as full
            fail(ENOSPC);
            return false;
        }
        m_size += n;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool OutputFile::writeRecord(std::string_view record) {
    const long long whole = m_size;
    if (write(record)) return true;
    // Take back the part of the record that did reach the file; where that is not
    // possible (a pipe) the reader sees the file end early, as after a crash.
    if (m_fd >= 0 && m_size != whole && ::ftruncate(m_fd, off_t(whole)) == 0) m_size = whole;
    return false;
}

bool OutputFile::close() {
    if (m_fd < 0) return !failed();
    const int fd = m_fd;
    m_fd = -1;
    // close() reports what a network or quota-checked file system found on the way out;
    // EINTR leaves the descriptor closed on Linux, so it is not retried.
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
    return !failed();
}

bool OutputFile::writeWhole(const std::string& path, std::string_view bytes, std::string* error) {
    OutputFile out;
    const bool ok = out.open(path) && out.write(bytes) && out.close();
    if (!ok) {
        out.close();
        if (error) *error = out.error();
    }
    return ok;
}

} // namespace eng
