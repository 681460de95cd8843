#pragma once
// A fresh directory under $TMPDIR (or /tmp) for one test, removed with everything in
// it when the object goes out of scope.
#include <string>

namespace test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // "<path>/<relative>"; does not create anything.
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    // Writes `content` to "<path>/<relative>", creating parent folders; returns the path.
    std::string write(const std::string& relative, const std::string& content) const;
    // Whole content of a file (empty when missing).
    static std::string read(const std::string& path);

private:
    std::string m_path;
};

} // namespace test
