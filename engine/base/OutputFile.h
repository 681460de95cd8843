#pragma once
// A file the program writes for someone else to read (a recording, a dump, a picture),
// where a write that did not reach the file must not pass for one that did: every
// write(2) and the close(2) are checked, and the first failure is kept as an error text
// ("No space left on device") that the owner reports once, naming the file.
//
// After a failure nothing more is written. Whole-record writers use writeRecord: a
// record the device took only part of is cut off again (the file is truncated back to
// the end of the last whole record), so a reader never finds half a line at the end.
// Files that cannot be truncated (a pipe, a character device) simply end there.
//
// Writes go straight to the descriptor: what write() took survives a crash of the
// program (not of the machine; nothing here syncs to the disk).
#include <string>
#include <string_view>

namespace eng {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // closes without reporting: call close() to learn the outcome
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates `path` (mode 0666 less the umask). False with error() set.
    bool open(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }

    // Appends all of `bytes`, retrying short writes and interrupted calls. False once
    // anything failed (now or before).
    bool write(std::string_view bytes);
    // As write, for one record that must be whole or absent.
    bool writeRecord(std::string_view record);
    // Closes the file; false when it, or anything before it, failed. Idempotent.
    bool close();

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Writes `bytes` as the whole content of `path` and closes it; false with `error`
    // ("No space left on device") when any step failed.
    static bool writeWhole(const std::string& path, std::string_view bytes, std::string* error);

private:
    void fail(int err);

    int m_fd = -1;
    long long m_size = 0; // bytes written so far: the end of the last whole record
    std::string m_error;
};

} // namespace eng
