/*
 * Writes an option's text output to a file in whole lines and reports a failure on stderr once per
 * open(). Text put in with << gathers in m_pending until flush() or close(), while writeLine()
 * goes straight to the file.
 */
#include "RunOutput.h"

#include <cstdio>

namespace desktop {

bool RunOutput::open(const char* option, const std::string& path) {
    m_option = option;
    m_path = path;
    m_pending.clear();
    m_reported = false;
    if (m_file.open(path)) return true;
    report();
    return false;
}

void RunOutput::report() {
    if (m_reported) return;
    m_reported = true;
    std::fprintf(stderr, "mirelock3: %s %s: cannot be written: %s\n", m_option.c_str(), m_path.c_str(),
                 m_file.error().c_str());
}

RunOutput& RunOutput::operator<<(std::string_view text) {
    if (*this) m_pending += text;
    return *this;
}

void RunOutput::flush() {
    if (m_pending.empty()) return;
    // Only whole lines leave the buffer; a line still being put together stays.
    const size_t end = m_pending.rfind('\n');
    // With "ab\ncd" pending, "ab\n" is written and "cd" waits for its line end.
    if (end == std::string::npos) return;
    if (!m_file.writeRecord(std::string_view(m_pending).substr(0, end + 1))) report();
    m_pending.erase(0, end + 1);
}

// Does not pass through m_pending, so text gathered there and not yet flushed lands after this
// line.
void RunOutput::writeLine(std::string_view line) {
    if (!*this) return;
    std::string record;
    record.reserve(line.size() + 1);
    record.append(line).push_back('\n');
    if (!m_file.writeRecord(record)) report();
}

bool RunOutput::close() {
    if (!m_file.isOpen()) return !m_file.failed();
    flush();
    if (!m_file.close()) report();
    return !m_file.failed();
}

} // namespace desktop
