#pragma once
// Event-driven XML reading (expat underneath): element starts with their attribute
// pairs in document order, element ends, and character data (joined per run of text).
// Input is UTF-8.
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SaxDelegate {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    virtual ~SaxDelegate() = default;
    virtual void startElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void endElement(const std::string& name) { (void)name; }
    virtual void textHandler(const std::string& text) { (void)text; }

    // Called from a handler: no further events are delivered and the parse fails with
    // `reason` as its error (a reader that has seen enough of a hostile document stops
    // here instead of reading it to the end).
    void stopParsing(std::string reason) {
        m_stopReason = std::move(reason);
        m_stopRequested = true;
    }
    bool stopRequested() const { return m_stopRequested; }
    const std::string& stopReason() const { return m_stopReason; }
    // In startElement: the line of the document (from 1) where the element's tag begins.
    long currentLine() const { return m_line; }
    void setCurrentLine(long line) { m_line = line; }

private:
    long m_line = 0;
    std::string m_stopReason;
    bool m_stopRequested = false;
};

class SaxReader {
public:
    // Returns false on malformed input; `error` then holds "line N: <expat message>".
    // Events up to the error have been delivered.
    static bool parseString(const std::string& xml, SaxDelegate& delegate, std::string* error = nullptr);
    // A relative name is looked up with FileUtils; an absolute path is read as given. Returns false when
    // the file is missing or malformed (error says which).
    static bool parseFile(const std::string& file, SaxDelegate& delegate, std::string* error = nullptr);
};

} // namespace eng
