// The level checker's lint on small level files: a clean level has nothing to say, and
// each fault a designer can make is named (one fixture per fault, the rest of the file
// clean), with the game's own reader's complaints passed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelLint.h"
#include "TempDir.h"
#include "assets/FileUtils.h"

namespace {

// A floor from -100 to 1500 (its top at 50 in the file, 80 in the game) and the finish.
const std::string kFloor =
    R"(<Asset AssetType="Rectangle" PosX1="-100" PosY1="0" PosX2="1500" PosY2="0" PosX3="1500" PosY3="50" PosX4="-100" PosY4="50"/>)";
// Type 13 is the end flag: the level without this record must give "no city end flag" below. At
// 1400 it stands on the floor, which runs to 1500.
const std::string kFinish = R"(<Asset AssetType="Obstacle" PosX1="1400" PosY1="67.5" Type="13"/>)";

levelcheck::LintReport lint(const std::vector<std::string>& assets) {
    test::TempDir dir;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n";
    for (const auto& a : assets) xml += "  " + a + "\n";
    xml += "</Level>\n";
    dir.write("LevelData1.xml", xml);
    // The search roots belong to a shared instance and stay set after the return, so a test that
    // doesn't come through here has to set its own.
    eng::FileUtils::getInstance().setSearchRoots({dir.path()});
    return levelcheck::lintLevel(1);
}

// One line per finding with its severity in front, for the failure messages; an empty string when
// there are none.
std::string findings(const levelcheck::LintReport& r) {
    std::string s;
    for (const auto& f : r.findings) s += std::string(f.error ? "error: " : "warning: ") + f.text + "\n";
    return s;
}

TEST(LevelLint, ACleanLevelHasNoFindings) {
    const auto r = lint({kFloor, kFinish, R"(<Asset AssetType="Obstacle" PosX1="700" PosY1="82.5" Type="7"/>)",
                         R"(<Asset AssetType="Obstacle" PosX1="300" PosY1="65" Type="6"/>)"});
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.findings.empty()) << findings(r);
    EXPECT_EQ(r.facts.stars, 1);
    EXPECT_EQ(r.facts.checkpoints, 1);
    EXPECT_TRUE(r.facts.endFlag);
    // The floor is the only platform, so the width is its own: 1500 - (-100) = 1600.
    EXPECT_FLOAT_EQ(r.facts.stageWidth, 1600.0f);
}

// One row of the table below. The assets are the whole level, floor and finish included, unless
// the fault lies in one of those two.
struct Fault {
    const char* what;
    std::vector<std::string> assets;
    const char* finding; // part of the text of the error that names it
};

TEST(LevelLint, NamesEachFault) {
    const Fault faults[] = {
        {"an asset kind in the wrong case", {kFloor, kFinish, R"(<Asset AssetType="line" PosX1="0" PosY1="50" PosX2="100" PosY2="50"/>)"},
         "unknown AssetType \"line\""},
        {"a platform with no height",
         {kFloor, kFinish, R"(<Asset AssetType="Rectangle" PosX1="200" PosY1="100" PosX2="300" PosY2="100" PosX3="300" PosY3="100" PosX4="200" PosY4="100"/>)"},
         "no area"},
        {"a platform written clockwise",
         {kFloor, kFinish, R"(<Asset AssetType="Rectangle" PosX1="200" PosY1="100" PosX2="200" PosY2="140" PosX3="300" PosY3="140" PosX4="300" PosY4="100"/>)"},
         "clockwise"},
        {"a checkpoint flag standing in the floor", {kFloor, kFinish, R"(<Asset AssetType="Obstacle" PosX1="700" PosY1="55" Type="7"/>)"},
         "too low"},
        {"the floor beginning after the start",
         {R"(<Asset AssetType="Rectangle" PosX1="200" PosY1="0" PosX2="1500" PosY2="0" PosX3="1500" PosY3="50" PosX4="200" PosY4="50"/>)", kFinish},
         "no floor under the start"},
        {"no finish", {kFloor}, "no city end flag"},
        {"ground running on past the platforms",
         {kFloor, kFinish, R"(<Asset AssetType="Line" PosX1="1500" PosY1="50" PosX2="2500" PosY2="50"/>)"},
         "the platforms end at x 1500"},
        {"an obstacle code beyond the catalogue", {kFloor, kFinish, R"(<Asset AssetType="Obstacle" PosX1="500" PosY1="65" Type="49"/>)"},
         "type 49 is not in the catalogue"},
        {"a record the game's reader refuses",
         {kFloor, kFinish, R"(<Asset AssetType="Line" PosX1="300" PosY1="50" PosX2="300.5" PosY2="50"/>)"},
         "line 5: the game's reader: level: LevelData1.xml: record 3 skipped"},
        {"a misspelt attribute (the game reads PosX1 as 0)",
         {kFloor, kFinish, R"(<Asset AssetType="Obstacle" Posx1="300" PosY1="65" Type="6"/>)"},
         "line 5: the game's reader: level: LevelData1.xml: record 3 (line 5): unknown attribute \"Posx1\""},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        const auto r = lint(f.assets);
        // Exactly one error, so a fault must not set off a second complaint; warnings may come
        // with it. The count also ensures that the loop below has an error to compare. A wrong
        // count ends the whole test, leaving the later faults untried.
        ASSERT_EQ(r.errors(), 1) << findings(r);
        for (const auto& finding : r.findings) {
            if (finding.error) {
                EXPECT_NE(finding.text.find(f.finding), std::string::npos) << findings(r);
            }
        }
    }
}

// The first line lies at 50 along the tops of two platforms that meet at 600, so it takes both
// together to cover it. The last one climbs from 50 to 70, off those tops, and is the only one
// reported.
TEST(LevelLint, WarnsOfFloorsAChainedStageWouldNotHave) {
    const auto r = lint({R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="1500" PosY2="50"/>)",
                         R"(<Asset AssetType="Rectangle" PosX1="-100" PosY1="0" PosX2="600" PosY2="0" PosX3="600" PosY3="50" PosX4="-100" PosY4="50"/>)",
                         R"(<Asset AssetType="Rectangle" PosX1="600" PosY1="0" PosX2="1500" PosY2="0" PosX3="1500" PosY3="50" PosX4="600" PosY4="50"/>)",
                         R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="1500" PosY2="70"/>)", kFinish});
    EXPECT_EQ(r.errors(), 0) << findings(r);
    // Has to stop the test on failure, since the checks below read the first finding. With no
    // errors counted above, that finding is a warning.
    ASSERT_EQ(r.findings.size(), 1u) << "the line the platforms cover is fine: " << findings(r);
    EXPECT_NE(r.findings[0].text.find("line 6: record 4 (Line)"), std::string::npos) << findings(r);
    EXPECT_NE(r.findings[0].text.find("must be a platform"), std::string::npos) << findings(r);
}

// Doesn't use lint(), which always writes a level 1. The directory stays empty, and the report
// must still name the file it looked for, built from the number 7.
TEST(LevelLint, AMissingFileIsNotFound) {
    test::TempDir dir;
    eng::FileUtils::getInstance().setSearchRoots({dir.path()});
    const auto r = levelcheck::lintLevel(7);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.file, "LevelData7.xml");
}

} // namespace
