/*
 * Checks how resource names are turned into paths and file contents through an ordered list of
 * search roots. Each test gets two temporary folders filled with small files whose contents tell
 * which root was used. Names pass a safety rule before they are looked up, and names that were
 * found are remembered until the roots change. The roots belong to a single shared instance, so
 * the fixture saves them first and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "assets/FileUtils.h"
#include "base/Log.h"

namespace {

using eng::FileUtils;

// Two resource roots as the launcher sets them: --resources first, the default second.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the roots are replaced below, as TearDown() restores this list for
        // the tests that follow.
        m_saved = FileUtils::getInstance().searchRoots();
        first.write("both.png", "first");
        second.write("both.png", "second");
        second.write("onlySecond.png", "second");
        first.write("2run/2run18.png", "sub");
        first.write("a/inner.txt", "inner");
        FileUtils::getInstance().setSearchRoots({first.path(), second.path()});
    }
    void TearDown() override { FileUtils::getInstance().setSearchRoots(m_saved); }

    test::TempDir first;
    test::TempDir second;

private:
    std::vector<std::string> m_saved;
};

TEST_F(FileUtilsTest, ResolvesInRootOrderAndRefusesNamesLeavingTheRoots) {
    struct Case {
        std::string name;
        std::string expected; // "" = refused or not found
    };
    // The last name is given with its length, 8 + 1 + 4 = 13, so that the zero byte stays inside
    // the string. Built from the bare literal it would end at "both.png" and be found.
    const std::vector<Case> cases = {
        {"both.png", first.file("both.png")},             // first root wins
        {"onlySecond.png", second.file("onlySecond.png")}, // falls through to the second root
        {"2run/2run18.png", first.file("2run/2run18.png")},
        {"missing.png", ""},
        {"2run", ""}, // a folder is not a resource
        {"/etc/passwd", ""},
        {first.file("both.png"), ""}, // absolute, even inside a root
        {"../x", ""},
        {"a/../../x", ""},
        {"a/..", ""},
        {"a/../a/inner.txt", ""}, // ".." refused even when it would stay inside
        {"", ""},
        {std::string("both.png\0.txt", 13), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name: \"" + c.name + "\"");
        EXPECT_EQ(FileUtils::getInstance().fullPathForFilename(c.name), c.expected);
        // Both calls must agree: a name exists exactly when it resolves to a path.
        EXPECT_EQ(FileUtils::getInstance().isFileExist(c.name), !c.expected.empty());
    }
}

TEST(FileUtilsRule, SafeRelativeNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Only a whole ".." between slashes is refused, so "..hidden" and "a/b..c" pass while
    // "a//../b" does not. The rule looks at the text alone; no file is needed.
    const std::vector<Case> cases = {
        {"run_10-ipad.png", true}, {"2run/2run18.png", true}, {"..hidden", true}, {"a/b..c", true},
        {"./a.png", true},        {"", false},                {"/abs", false},  {"..", false},
        {"../x", false},          {"a/../../x", false},       {"a/..", false},  {"a//../b", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name: \"" + c.name + "\"");
        EXPECT_EQ(FileUtils::isSafeRelativeName(c.name), c.safe);
    }
}

TEST_F(FileUtilsTest, RefusedNameIsLogged) {
    eng::LogCapture log;
    EXPECT_EQ(FileUtils::getInstance().fullPathForFilename("../secret.txt"), "");
    EXPECT_TRUE(log.contains("\"../secret.txt\"")) << (log.lines().empty() ? "" : log.lines().back());
}

TEST_F(FileUtilsTest, GetStringFromFileReadsWholeFileByNameOrResolvedPath) {
    // The zero byte at the start would cut off a reader that treats the data as a C string, and
    // the different last byte shows up a read that stops early.
    std::string big(300000, 'x');
    big[0] = '\0'; // binary-safe
    big.back() = 'y';
    first.write("big.bin", big);

    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("big.bin"), big);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("both.png"), "first");
    // An already resolved path is accepted here, although fullPathForFilename() refuses absolute
    // names. The path must lie within a root, as the last two checks show.
    const std::string resolved = FileUtils::getInstance().fullPathForFilename("onlySecond.png");
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(resolved), "second");

    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("missing.txt"), std::nullopt);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("/etc/hostname"), std::nullopt);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(first.path() + "/../x"), std::nullopt);
}

// A name found once is answered from memory while the roots stay; new roots (even the
// same list again) look again, and a name not found is looked for every time.
TEST_F(FileUtilsTest, AFoundNameIsRememberedUntilTheRootsChangeAndAMissingOneIsLookedForAgain) {
    auto& files = FileUtils::getInstance();
    const std::string firstBoth = files.fullPathForFilename("both.png");
    ASSERT_EQ(firstBoth, first.path() + "/both.png");
    // With the file gone, only a remembered answer can still name it.
    std::filesystem::remove(firstBoth);
    EXPECT_EQ(files.fullPathForFilename("both.png"), firstBoth) << "no second look at the disk";
    // Setting the same list again is enough to forget the answer, so the lookup now falls through
    // to the second root.
    files.setSearchRoots({first.path(), second.path()});
    EXPECT_EQ(files.fullPathForFilename("both.png"), second.path() + "/both.png");

    EXPECT_EQ(files.fullPathForFilename("late.png"), "");
    first.write("late.png", "late");
    EXPECT_EQ(files.fullPathForFilename("late.png"), first.path() + "/late.png");

    test::TempDir patch;
    patch.write("onlySecond.png", "patched");
    // This puts the second root's answer into memory, so the next check proves that adding a root
    // also clears it.
    EXPECT_EQ(files.fullPathForFilename("onlySecond.png"), second.path() + "/onlySecond.png");
    files.addSearchRoot(patch.path(), /*front=*/true);
    EXPECT_EQ(files.fullPathForFilename("onlySecond.png"), patch.path() + "/onlySecond.png");
}

TEST_F(FileUtilsTest, AddSearchRootAtFrontTakesPrecedence) {
    test::TempDir patch;
    patch.write("both.png", "patched");
    FileUtils::getInstance().addSearchRoot(patch.path(), /*front=*/true);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("both.png"), "patched");
    EXPECT_EQ(FileUtils::getInstance().searchRoots().front(), patch.path());

    test::TempDir last;
    last.write("onlyLast.png", "last");
    // Without the front flag the root goes to the end: it serves names found nowhere else and does
    // not override the patch.
    FileUtils::getInstance().addSearchRoot(last.path());
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("onlyLast.png"), "last");
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("both.png"), "patched");
}

} // namespace
