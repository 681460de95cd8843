// The game as a user installs it: cmake --install into a temporary prefix, the installed
// binary started from another folder reaches the main menu with the installed resources,
// the desktop entry, the AppStream metainfo and the icons are what desktops accept, and
// man finds the manual page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "TempDir.h"
#include "assets/Texture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Installs the built game into a temporary prefix before each test, then checks the result from
// outside, as separate processes. One test starts the installed binary and reads the snapshot it
// writes; the other hands the desktop files to their validators. Commands go through sh, and slurp
// puts their log into the failure message. The id here is the base name the entry, the metainfo
// and the icon share.
constexpr const char* kAppId = "org.mirelock3.Mirelock3";

// Runs a shell command, its output into `log`; its exit status.
int sh(const std::string& command, const std::string& log) {
    // The redirection applies to the last command of an && chain only. A process ended by a signal
    // has no exit status and gives -1; a program the shell cannot find gives 127, so a missing
    // validator fails its check.
    const int rc = std::system((command + " >'" + log + "' 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests never see an empty
        // prefix.
        if (!fs::exists(fs::path(MIRELOCK_BUILD_DIR) / "desktop" / "mirelock3"))
            GTEST_SKIP() << "the game is not built (make test builds it)";
        const std::string log = dir.file("install.log");
        ASSERT_EQ(sh(std::string("'") + MIRELOCK_CMAKE_COMMAND + "' --install '" + MIRELOCK_BUILD_DIR + "' --prefix '" +
                         dir.file("prefix") + "'",
                     log),
                  0)
            << slurp(log);
        // The path is later compared as text with the one the game reports, so symbolic links in
        // the temporary path are resolved. canonical needs an existing path and so comes after the
        // install.
        prefix = fs::canonical(dir.file("prefix"));
    }
    test::TempDir dir;
    fs::path prefix;
};

TEST_F(Install, TheInstalledGameStartsFromAnotherFolderWithItsOwnResources) {
    // An unrelated working directory shows that the resources are not found relative to where the
    // game is started.
    fs::create_directories(dir.file("elsewhere"));
    const std::string log = dir.file("run.log");
    ASSERT_EQ(sh("cd '" + dir.file("elsewhere") + "' && '" + (prefix / "bin/mirelock3").string() +
                     "' --headless --frames 240 --data-dir '" + dir.file("data") + "' --dump '" + dir.file("menu.json") + "'",
                 log),
              0)
        << slurp(log);
    std::ifstream in(dir.file("menu.json"));
    const json snap = json::parse(in);
    EXPECT_EQ(snap["scene"], "MenuScene");
    // The list has to hold this one folder, so resources picked up from the build tree would fail
    // the test.
    EXPECT_EQ(snap["resources"], json::array({(prefix / "share/mirelock3/Resources").string()}));
    std::set<std::string> shown;
    for (const auto& n : snap["nodes"])
        if (n["visible"] == true && n["image"].is_string()) shown.insert(n["image"]);
    EXPECT_TRUE(shown.count("title.png") && shown.count("campaign_normal.png")) << "the menu is drawn from them";
    for (const auto& line : snap["log"]) {
        const std::string l = line;
        EXPECT_EQ(l.find("not found"), std::string::npos) << l;
    }
}

TEST_F(Install, TheDesktopEntryMetainfoAndIconsValidate) {
    const fs::path entry = prefix / "share/applications" / (std::string(kAppId) + ".desktop");
    const fs::path metainfo = prefix / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
    const std::string log = dir.file("validate.log");
    EXPECT_EQ(sh("desktop-file-validate '" + entry.string() + "'", log), 0) << slurp(log);
    EXPECT_EQ(sh("appstreamcli validate --no-net --pedantic '" + metainfo.string() + "'", log), 0) << slurp(log);
    // The icon theme's sizes from 16 to 512 px, each as large as its folder says.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share/icons/hicolor" / folder / "apps" / (std::string(kAppId) + ".png");
        int w = 0, h = 0;
        ASSERT_TRUE(eng::TextureCache::readPngSize(icon.string(), w, h)) << icon;
        EXPECT_EQ(w, size) << icon;
        EXPECT_EQ(h, size) << icon;
    }
}

TEST_F(Install, TheManualPageIsWhereManLooks) {
    const std::string log = dir.file("man.log");
    ASSERT_EQ(sh("MANPATH='" + (prefix / "share/man").string() + "' MANWIDTH=80 man -E ascii 6 mirelock3", log), 0)
        << slurp(log);
    EXPECT_NE(slurp(log).find("--help"), std::string::npos) << slurp(log);
}

} // namespace
