#include "xml/SaxReader.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <type_traits>

#include "assets/FileUtils.h"
#include "base/Log.h"

namespace eng {
namespace {

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// Files are fed to expat in pieces of this size, so a large level file never has to be
// held twice in memory.
constexpr size_t kChunkBytes = 64 * 1024;

// One parse. Expat hands character data over in arbitrary pieces (per line, around
// entity references, at buffer ends); they are collected here and given to the delegate
// as one string when the run ends, i.e. at the next element boundary or the end of input.
class Parse {
public:
    explicit Parse(SaxDelegate& delegate) : m_delegate(delegate), m_parser(XML_ParserCreate("UTF-8")) {
        if (!m_parser) return;
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &Parse::onStart, &Parse::onEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &Parse::onText);
    }

    // Feeds one piece; `last` marks the end of the document. On failure `error` holds
    // "line N: <expat message>".
    bool feed(const char* data, size_t size, bool last, std::string* error) {
        if (!m_parser) {
            if (error) *error = "out of memory creating the XML parser";
            return false;
        }
        // XML_Parse takes an int length: split anything larger.
        do {
            size_t piece = std::min(size, static_cast<size_t>(INT_MAX / 2));
            bool final = last && piece == size;
            if (XML_Parse(m_parser.get(), data, static_cast<int>(piece), final) == XML_STATUS_ERROR) {
                if (m_delegate.stopRequested()) {
                    if (error) *error = m_delegate.stopReason();
                    return false;
                }
                flushText();
                if (error) {
                    *error = "line " + std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ": " +
                             XML_ErrorString(XML_GetErrorCode(m_parser.get()));
                }
                return false;
            }
            data += piece;
            size -= piece;
        } while (size > 0);
        if (last) flushText();
        return true;
    }

private:
    // Ends the parse once the delegate asked for it (expat then fails with "aborted").
    void stopIfAsked() {
        if (m_delegate.stopRequested()) XML_StopParser(m_parser.get(), XML_FALSE);
    }

    void flushText() {
        if (m_text.empty() || m_delegate.stopRequested()) return;
        std::string text;
        text.swap(m_text);
        m_delegate.textHandler(text);
    }

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
        auto* p = static_cast<Parse*>(self);
        p->flushText();
        p->m_attributes.clear();
        // Expat lists the attributes as name, value pairs in document order.
        for (const XML_Char** a = atts; a && a[0]; a += 2) p->m_attributes.emplace_back(a[0], a[1]);
        p->m_delegate.setCurrentLine(static_cast<long>(XML_GetCurrentLineNumber(p->m_parser.get())));
        if (!p->m_delegate.stopRequested()) p->m_delegate.startElement(name, p->m_attributes);
        p->stopIfAsked();
    }

    static void XMLCALL onEnd(void* self, const XML_Char* name) {
        auto* p = static_cast<Parse*>(self);
        p->flushText();
        if (!p->m_delegate.stopRequested()) p->m_delegate.endElement(name);
        p->stopIfAsked();
    }

    static void XMLCALL onText(void* self, const XML_Char* s, int len) {
        static_cast<Parse*>(self)->m_text.append(s, static_cast<size_t>(len));
    }

    SaxDelegate& m_delegate;
    ParserHandle m_parser;
    std::string m_text;
    SaxDelegate::Attributes m_attributes; // reused between elements
};

// When the caller did not ask for the reason, the failure is still reported once.
bool fail(const std::string& file, const std::string& reason, std::string* error) {
    if (error) {
        *error = reason;
    } else {
        Log::writef("xml: %s: %s", file.c_str(), reason.c_str());
    }
    return false;
}

} // namespace

bool SaxReader::parseString(const std::string& xml, SaxDelegate& delegate, std::string* error) {
    Parse parse(delegate);
    std::string reason;
    if (parse.feed(xml.data(), xml.size(), true, &reason)) return true;
    return fail("<string>", reason, error);
}

bool SaxReader::parseFile(const std::string& file, SaxDelegate& delegate, std::string* error) {
    std::error_code ec;
    std::string path = file;
    // Relative names are resource names (a stray file of that name in the working
    // directory must not shadow the game's own); only an absolute path is read as given.
    if (file.empty() || file[0] != '/' || !std::filesystem::is_regular_file(file, ec)) {
        path = FileUtils::getInstance().fullPathForFilename(file);
    }
    if (path.empty()) return fail(file, "file not found: " + file, error);

    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(file, "cannot open " + path + ": " + std::strerror(errno), error);

    Parse parse(delegate);
    std::string reason;
    auto buffer = std::make_unique<char[]>(kChunkBytes);
    while (true) {
        in.read(buffer.get(), static_cast<std::streamsize>(kChunkBytes));
        size_t got = static_cast<size_t>(in.gcount());
        if (in.bad()) return fail(file, "cannot read " + path, error);
        bool last = in.eof();
        if (!parse.feed(buffer.get(), got, last, &reason)) return fail(file, reason, error);
        if (last) return true;
    }
}

} // namespace eng
