#pragma once
// One output file of a run (--record, --dump, --dump-every), named by its option in the
// one message a failure gets: "mirelock3: --dump FILE: cannot be written: No space left
// on device" on stderr, printed when the failure is found, once. After it nothing more
// is written to that file, the run goes on, and the run's exit status is 1 (failed()).
//
// Text goes out in whole lines only: `<<` collects it, flush() (at the end of every
// frame) and writeLine() write whole lines in one call, and a line the device took only
// part of is cut off again, so the file never ends mid-line.
#include <string>
#include <string_view>

#include "base/OutputFile.h"

namespace desktop {

class RunOutput {
public:
    // Creates or truncates the file; false after the message.
    bool open(const char* option, const std::string& path);
    explicit operator bool() const { return m_file.isOpen() && !m_file.failed(); }

    // Buffered until flush(); meant for whole lines ending in '\n'.
    RunOutput& operator<<(std::string_view text);
    RunOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
    void flush();
    // One line (the '\n' is added), written now.
    void writeLine(std::string_view line);
    // Flushes and closes; false when anything failed (the message is out by then).
    bool close();

    bool failed() const { return m_file.failed(); }

private:
    void report();

    eng::OutputFile m_file;
    std::string m_option, m_path;
    std::string m_pending;
    bool m_reported = false;
};

} // namespace desktop
