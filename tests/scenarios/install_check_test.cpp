// An incomplete install is found at start: the game installed into a temporary prefix
// (cmake --install) loses one file at a time, and each loss either stops it before the
// first screen (a file without which a level cannot be played: status 1, the file named)
// or lets it start after one line naming the file. An installed game never falls back
// on the build tree's resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "LauncherProcess.h"
#include "TempDir.h"
#include "app/AudioCatalogue.h"

namespace {

namespace fs = std::filesystem;

using test::countOf;

// The lines of the install check and the launcher (the game's own log lines about the
// same file, when it later asks for it, are not the check's).
size_t checkLines(const std::string& err) {
    return countOf("\n" + err, "\nresources: ") + countOf("\n" + err, "\nmirelock3: ");
}

class InstallCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(test::launcherBinary())) return;
        s_dir = new test::TempDir;
        const std::string command = std::string("'") + MIRELOCK_CMAKE_COMMAND + "' --install '" + MIRELOCK_BUILD_DIR +
                                    "' --prefix '" + s_dir->file("prefix") + "' >'" + s_dir->file("install.log") +
                                    "' 2>&1";
        s_installed = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!s_dir) GTEST_SKIP() << "the game is not built (make test builds it)";
        ASSERT_TRUE(s_installed) << test::TempDir::read(s_dir->file("install.log"));
    }
    static fs::path resources() { return fs::path(s_dir->file("prefix")) / "share/mirelock3/Resources"; }

    struct Outcome {
        int status = -1;
        std::string err;
    };
    // Three frames of the installed game from a folder of its own.
    static Outcome playInstalled() {
        test::TempDir run;
        test::LauncherProcess::Setup setup;
        setup.binary = s_dir->file("prefix/bin/mirelock3");
        setup.args = {"--headless", "--frames", "3", "--data-dir", run.file("data")};
        setup.stderrFile = run.file("stderr.txt");
        test::LauncherProcess child(setup);
        const int status = child.wait();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::TempDir::read(run.file("stderr.txt"))};
    }

    static inline test::TempDir* s_dir = nullptr;
    static inline bool s_installed = false;
};

TEST_F(InstallCheck, EachMissingFileStopsTheGameOrIsOneLine) {
    enum class Loss { None, File, DanglingLink, NoAccess, Frame };
    struct Case {
        const char* label;
        Loss loss;
        const char* name; // under the installed Resources ("" = the folder itself); a frame of the sheet
        const char* says; // on stderr
        int status;
    };
    const Case cases[] = {
        {"nothing missing", Loss::None, "", nullptr, 0},
        {"a pillar image", Loss::File, "newRopePillar.png", "mirelock3: resources: newRopePillar.png: missing", 1},
        {"the city end flag", Loss::File, "1fg_1.png", "mirelock3: resources: 1fg_1.png: missing", 1},
        {"a level file", Loss::File, "LevelData7.xml", "mirelock3: resources: LevelData7.xml: missing", 1},
        {"the sheet", Loss::File, "Hurdle.plist", "mirelock3: resources: Hurdle.plist: missing", 1},
        {"the sheet's texture", Loss::File, "Hurdle.png",
         "mirelock3: resources: Hurdle.plist: its texture Hurdle.png: missing", 1},
        {"the forest end flag's frame", Loss::Frame, "forestEndFlag.png",
         "mirelock3: resources: forestEndFlag.png: not in Hurdle.plist", 1},
        {"a crate no one may read", Loss::NoAccess, "crate.png",
         "mirelock3: resources: crate.png: unreadable: Permission denied", 1},
        {"a sound", Loss::File, "sfx-click.mp3", "resources: sfx-click.mp3: missing; playing without it", 0},
        {"a menu image", Loss::File, "title.png", "resources: title.png: missing; playing without it", 0},
        {"a font's stand-in", Loss::File, "fonts/ComicNeue-Bold.otf",
         "resources: Marker Felt.ttf: missing; playing without it", 0},
        {"a font linked to a file not installed", Loss::DanglingLink, "fonts/LiberationSans-Regular.ttf",
         "resources: arial.ttf: missing; playing without it", 0},
        {"the whole folder", Loss::File, "", "mirelock3: no resource folder found: no manifest.txt in ", 1},
    };
    const fs::path aside = s_dir->file("aside");
    for (const Case& c : cases) {
        if (c.loss == Loss::NoAccess && ::geteuid() == 0) continue; // root reads it all the same
        const fs::path target = c.loss == Loss::Frame ? resources() / "Hurdle.plist" : resources() / c.name;
        if (c.loss == Loss::NoAccess) {
            fs::permissions(target, fs::perms::none);
        } else if (c.loss != Loss::None) {
            fs::rename(target, aside);
        }
        if (c.loss == Loss::DanglingLink) fs::create_symlink("/nonexistent/LiberationSans-Regular.ttf", target);
        if (c.loss == Loss::Frame) {
            // The sheet as it was, with the frame's entry under another name.
            std::string sheet = test::TempDir::read(aside.string());
            const std::string key = std::string("<key>") + c.name + "</key>";
            ASSERT_NE(sheet.find(key), std::string::npos) << c.label;
            sheet.replace(sheet.find(key), key.size(), "<key>somethingElse.png</key>");
            std::ofstream(target) << sheet;
        }
        const Outcome o = playInstalled();
        if (c.loss == Loss::NoAccess) {
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
        } else if (c.loss != Loss::None) {
            if (c.loss == Loss::DanglingLink || c.loss == Loss::Frame) fs::remove(target);
            fs::rename(aside, target);
        }
        EXPECT_EQ(o.status, c.status) << c.label << "\n" << o.err;
        if (!c.says) {
            EXPECT_EQ(checkLines(o.err), 0u) << c.label << "\n" << o.err;
            continue;
        }
        EXPECT_EQ(countOf(o.err, c.says), 1u) << c.label << ": named once\n" << o.err;
        EXPECT_EQ(checkLines(o.err), 1u) << c.label << ": one line, nothing else\n" << o.err;
    }
}

// The manifest is written from the content catalogue, not from the code: the names the
// code keeps in tables of its own must be in it, with the need the check acts on.
TEST(Manifest, NamesTheCodesSoundsAndEveryLevelFile) {
    std::ifstream in(std::string(MIRELOCK_SOURCE_DIR) + "/Resources/manifest.txt");
    ASSERT_TRUE(in);
    std::map<std::string, std::string> need; // "<kind> <name>" -> need
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto a = line.find('\t'), b = line.rfind('\t');
        ASSERT_NE(a, b) << line;
        need[line.substr(0, a) + " " + line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
    }
    for (const auto& sound : kAudioCatalogue) EXPECT_EQ(need[std::string("sound ") + sound.file], "optional") << sound.file;
    for (int level = 1; level <= 24; ++level)
        EXPECT_EQ(need["level LevelData" + std::to_string(level) + ".xml"], "required") << level;
}

} // namespace
