// The level reader over real files: record conversion (kinds, the point order, the +30 on
// y, atof/atoi), which elements are records, the stage width, and bad files.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "TempDir.h"
#include "levels/XmlParsing.h"
#include "assets/FileUtils.h"
#include "base/Log.h"

namespace {

// Each test writes a small XML level into a temporary directory, builds a reader on it, and
// compares what came out with what the file said. The reader parses while it is being constructed,
// so the sink's records, the stage width and the log lines are complete once read() returns. A
// file must therefore be written, and a log capture opened, before read() is called. The sink
// belongs to the fixture and is emptied by each read(), so one test can go through many files. The
// later tests push the reader to its limits on coordinates, sizes, record count and level budget.
struct Record {
    bool saved;
    int level;
    int kind;
    eng::Point a, b, c, d;
    int type;
};

// Both callbacks append to one vector, so an index is a record's place in delivery order, and the
// saved flag tells which callback delivered it.
class RecordingSink : public LevelSink {
public:
    // This callback carries no level number, so 0 is stored in its place; only records with saved
    // set have a meaningful level.
    void CreatingLevel(int kind, eng::Point a, eng::Point b, eng::Point c, eng::Point d, int type) override {
        records.push_back({false, 0, kind, a, b, c, d, type});
    }
    void SaveAllLevels(int level, int kind, eng::Point a, eng::Point b, eng::Point c, eng::Point d,
                       int type) override {
        records.push_back({true, level, kind, a, b, c, d, type});
    }
    std::vector<Record> records;
};

class LevelReaderTest : public ::testing::Test {
protected:
    // The search roots and the log echo are shared by the whole process. Pointing the roots at the
    // temporary directory alone keeps a LevelData file from another root from answering for one a
    // test left out. TearDown must put the old roots back, or later tests would search a directory
    // that belonged to this one.
    void SetUp() override {
        saved = eng::FileUtils::getInstance().searchRoots();
        eng::FileUtils::getInstance().setSearchRoots({dir.path()});
        eng::Log::setEcho(false);
    }
    void TearDown() override {
        eng::FileUtils::getInstance().setSearchRoots(saved);
        eng::Log::setEcho(true);
    }
    void level(int n, const std::string& body) const {
        dir.write("LevelData" + std::to_string(n) + ".xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }
    // Clearing first keeps records of an earlier read() in the same test from being counted again.
    // The reader is handed the sink's address, and parsing is over when the constructor returns,
    // so callers that need only the records may drop the result.
    eng::RefPtr<XmlParsing> read(int n, bool saveMode = false) {
        sink.records.clear();
        return eng::makeRef<XmlParsing>(n, &sink, saveMode);
    }

    test::TempDir dir;
    RecordingSink sink;
    std::vector<std::string> saved;
};

// Exact comparison is fine here: the expected coordinates are small whole numbers, which a float
// holds without rounding.
bool same(eng::Point p, float x, float y) { return p.x == x && p.y == y; }

// A 30-unit-high platform record from x1 to x2 (bottom), PosX3 = x3 (top right).
std::string platform(const std::string& x1, const std::string& x3, const std::string& y4 = "80",
                     const std::string& x2 = "") {
    // Without x2 the right side is vertical. With it the two right corners part: platform("800",
    // "-200", "80", "900") has its bottom right at 900 and its top right at -200.
    const std::string bottomRight = x2.empty() ? x3 : x2;
    return R"(<Asset AssetType="Rectangle" PosX1=")" + x1 + R"(" PosY1="50" PosX2=")" + bottomRight +
           R"(" PosY2="50" PosX3=")" + x3 + R"(" PosY3="80" PosX4=")" + x1 + R"(" PosY4=")" + y4 + R"("/>)";
}

// The sink's a, b, c, d are the file's points 1, 4, 2, 3. Each y gains 30 on the way, so
// PosY1="50" arrives as 80, and in the second file PosY4="8" arrives as b.y = 38.
TEST_F(LevelReaderTest, LineRecordArrivesWithItsPointsInTheOrderOneFourTwoThreeRaisedByThirty) {
    level(3, R"(<Level><Asset AssetType="Line" PosX1="100" PosY1="50" PosX2="300" PosY2="50"/></Level>)");
    auto reader = read(3);
    ASSERT_EQ(sink.records.size(), 1u);
    const Record& r = sink.records[0];
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.kind, 1);
    EXPECT_TRUE(same(r.a, 100, 80));
    EXPECT_TRUE(same(r.b, 0, 30)) << "point 4 is missing: 0, raised by 30";
    EXPECT_TRUE(same(r.c, 300, 80));
    EXPECT_TRUE(same(r.d, 0, 30));
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(reader->getStageWidth(), 0.0f) << "lines never widen the stage";

    // All eight coordinates distinct: A = 1, B = 4, C = 2, D = 3.
    level(4, R"(<L><Asset AssetType="Rectangle" PosX1="1" PosY1="2" PosX2="3" PosY2="4" PosX3="5" PosY3="6"
                 PosX4="7" PosY4="8" Type="12"/></L>)");
    read(4);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_TRUE(same(sink.records[0].a, 1, 32));
    EXPECT_TRUE(same(sink.records[0].b, 7, 38));
    EXPECT_TRUE(same(sink.records[0].c, 3, 34));
    EXPECT_TRUE(same(sink.records[0].d, 5, 36));
    EXPECT_EQ(sink.records[0].type, 12);
}

// An AssetType that differs only in case, or is absent, does not drop the record: it is still
// delivered, with kind -1, and the sink has to cope with that.
TEST_F(LevelReaderTest, KindsAreCaseSensitiveAndUnknownOnesPassThroughAsMinusOne) {
    const struct {
        const char* attribute;
        int kind;
    } cases[] = {
        {R"(AssetType="Line")", 1},       {R"(AssetType="Obstacle")", 2}, {R"(AssetType="RopePillar")", 3},
        {R"(AssetType="Rectangle")", 4},  {R"(AssetType="line")", -1},    {R"(AssetType="LINE")", -1},
        {R"(AssetType="Ropepillar")", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        // The corners form a box 100 wide and 40 high, which is acceptable as a line, a rope or a
        // platform, so the size checks skip no case and only the kind varies.
        level(1, std::string("<Level><Asset ") + c.attribute +
                     R"( PosX1="5" PosY1="0" PosX2="105" PosY2="0" PosX3="105" PosY3="40" PosX4="5" PosY4="40"/></Level>)");
        read(1);
        ASSERT_EQ(sink.records.size(), 1u) << c.attribute;
        EXPECT_EQ(sink.records[0].kind, c.kind) << c.attribute;
    }
}

TEST_F(LevelReaderTest, OnlyElementsNamedExactlyAssetAreRecordsAtAnyDepthInDocumentOrder) {
    level(2, R"(<Level>
      text between elements
      <asset AssetType="Line" PosX1="1"/>
      <Assets AssetType="Line" PosX1="2"/>
      <Level AssetType="Line" PosX1="3"/>
    </Level>)");
    read(2);
    EXPECT_TRUE(sink.records.empty()) << "asset, Assets and Level are not records";

    // The outer Asset at 5 comes before the one nested in it at 6, so a record is delivered in the
    // order of its opening tag, not when its element closes.
    level(2, R"(<Level><Group><Asset AssetType="Obstacle" PosX1="4" Type="6"/></Group>
      <Asset AssetType="Line" PosX1="5"><Asset AssetType="Line" PosX1="6"/></Asset><Asset PosX1="7"/></Level>)");
    read(2);
    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records[0].a.x, 4);
    EXPECT_EQ(sink.records[1].a.x, 5);
    EXPECT_EQ(sink.records[2].a.x, 6) << "a nested Asset is a record of its own";
    EXPECT_EQ(sink.records[3].a.x, 7);
}

// The width is the largest PosX3 minus the smallest PosX1 over the rectangles, with 0 taking part
// in both. So -60 to 500 gives 500 - (-60) = 560, while 300 to 900 with 100 to 400 gives 900 - 0 =
// 900, not 800. With PosX1 = 800 and PosX3 = -200 neither bound moves from 0.
TEST_F(LevelReaderTest, StageWidthSpansTheRectanglesWithBothBoundsStartingAtZero) {
    const struct {
        std::string assets;
        float width;
    } cases[] = {
        {platform("40", "2000"), 2000.0f},
        {platform("-60", "500"), 560.0f},
        {R"(<Asset AssetType="Line" PosX1="-500" PosX2="9000"/><Asset AssetType="Obstacle" PosX1="7000"/>
            <Asset AssetType="RopePillar" PosX1="-300" PosX2="800"/>)", 0.0f},
        {platform("300", "900") + platform("100", "400"), 900.0f},
        // Bounds read PosX1 and PosX3 as written, not the lower of the two.
        {platform("800", "-200", "80", "900"), 0.0f},
    };
    for (const auto& c : cases) {
        level(5, std::string("<Level>") + c.assets + "</Level>");
        EXPECT_EQ(read(5)->getStageWidth(), c.width) << c.assets;
    }
}

// Conversion takes the longest numeric start and ignores the rest, so "12.5abc" is 12.5 and "7.9"
// as a type is 7. The two functions differ on "0x10": atof reads hexadecimal and gives 16, atoi
// stops at the x and gives 0.
TEST_F(LevelReaderTest, NumbersFollowAtofAndTypesFollowAtoi) {
    const struct {
        const char* posX1;
        const char* type;
        float x;
        int t;
    } cases[] = {
        {"12.5abc", "7.9", 12.5f, 7}, {"x", "x", 0.0f, 0},      {"  -3e1", " 42", -30.0f, 42},
        {"+.5", "-4", 0.5f, -4},      {"", "", 0.0f, 0},         {"0x10", "0x10", 16.0f, 0},
    };
    for (const auto& c : cases) {
        level(6, std::string(R"(<Level><Asset AssetType="Obstacle" PosX1=")") + c.posX1 + R"(" Type=")" + c.type +
                     R"("/></Level>)");
        read(6);
        ASSERT_EQ(sink.records.size(), 1u) << c.posX1;
        EXPECT_EQ(sink.records[0].a.x, c.x) << c.posX1;
        EXPECT_EQ(sink.records[0].type, c.t) << c.type;
    }
}

TEST_F(LevelReaderTest, NonFiniteCoordinateSkipsItsRecordWithOneLineNamingFileAndRecord) {
    // "1e999" is written as an ordinary number but overflows to infinity when converted, so it has
    // to be caught after conversion, not by its spelling.
    for (const char* bad : {"nan", "inf", "-INF", "1e999"}) {
        // The bad platform is 400 wide and the good one 300, so a stage width of 400 would show
        // that the skipped record had still been counted.
        level(7, std::string(R"(<Level><Asset AssetType="Line" PosX1="1" PosX2="2"/>)") + platform("0", "400", bad) +
                     platform("0", "300") + "</Level>");
        eng::LogCapture log;
        auto reader = read(7);
        ASSERT_EQ(sink.records.size(), 2u) << bad;
        EXPECT_EQ(sink.records[0].kind, 1);
        EXPECT_EQ(sink.records[1].d.x, 300);
        EXPECT_EQ(reader->getStageWidth(), 300.0f) << "the skipped platform does not widen the stage";
        ASSERT_EQ(log.lines().size(), 1u) << bad;
        // rfind(text, 0) can match only at position 0, so comparing it with 0 means "starts with".
        // Records are numbered from 1 and the line before the platform counts, which makes the bad
        // one record 2.
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData7.xml: record 2 skipped", 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("PosY4"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(LevelReaderTest, UnknownAttributesAndKindsAreReportedOnceEachWithTheirLine) {
    level(9, "<Level>\n"
             R"(<Asset AssetType="Obstacle" Posx1="300" PosY1="65" Type="6"/>)" "\n"
             R"(<Asset AssetType="Obstacle" Posx1="340" PosY1="75" Type="6"/>)" "\n"
             R"(<Asset AssetType="line" PosX1="0" PosY1="50" PosX2="100" PosY2="50"/>)" "\n"
             R"(<Asset AssetType="line" PosX1="0" PosY1="60" PosX2="100" PosY2="60"/>)" "\n"
             R"(<Asset AssetType="Obstacle" PosX1="400" PosY1="65" Type="6" Colour="red"/>)" "\n"
             "</Level>");
    eng::LogCapture log;
    read(9);
    ASSERT_EQ(sink.records.size(), 5u) << "every record still reaches the level";
    EXPECT_EQ(sink.records[0].a.x, 0.0f) << "the misspelt PosX1 reads as 0";
    const std::vector<std::string> want = {
        "level: LevelData9.xml: record 1 (line 3): unknown attribute \"Posx1\"",
        "level: LevelData9.xml: record 3 (line 5): unknown AssetType \"line\"",
        "level: LevelData9.xml: record 5 (line 7): unknown attribute \"Colour\"",
    };
    ASSERT_EQ(log.lines().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(log.lines()[i].rfind(want[i], 0), 0u) << log.lines()[i];
}

// Each half has its own scope, so its log capture ends before the next begins and the line count
// in the second half is not disturbed by the first.
TEST_F(LevelReaderTest, MissingFileIsAnEmptyLevelAndMalformedFileKeepsItsFirstRecords) {
    {
        eng::LogCapture log;
        auto reader = read(11);
        EXPECT_TRUE(sink.records.empty());
        EXPECT_EQ(reader->getStageWidth(), 0.0f);
        EXPECT_EQ(reader->parseXMLFileName(dir.file("nowhere.xml")), 0);
        EXPECT_TRUE(log.contains("level: LevelData11.xml: not found")) << "one line names the file";
    }
    {
        // The second Asset breaks off inside its tag. The platform before it has already been
        // delivered by then, so it stays and still sets the width to 640.
        level(12, "<Level>" + platform("0", "640") + R"(<Asset AssetType="Line" </Level>)");
        eng::LogCapture log;
        auto reader = read(12);
        ASSERT_EQ(sink.records.size(), 1u);
        EXPECT_EQ(reader->getStageWidth(), 640.0f);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData12.xml: line ", 0), 0u) << log.lines()[0];
    }
}

TEST_F(LevelReaderTest, SaveModeHandsEveryRecordOnWithTheLevelNumber) {
    // The line has no PosX2, which reads as 0, so it runs from 1 to 0: exactly 1 unit, the
    // shortest ground line the reader accepts.
    level(9, R"(<Level><Asset AssetType="Line" PosX1="1"/><Asset AssetType="Obstacle" PosX1="2" Type="6"/>
                <Asset AssetType="Whatever" PosX1="3"/></Level>)");
    read(9, true);
    ASSERT_EQ(sink.records.size(), 3u) << "the reader passes everything; the sink decides";
    for (const auto& r : sink.records) {
        EXPECT_TRUE(r.saved);
        EXPECT_EQ(r.level, 9);
    }
    EXPECT_EQ(sink.records[1].type, 6);
    EXPECT_EQ(sink.records[2].kind, -1);
}

// Callers get empty text, not a null pointer, so the result can go straight into atof or atoi,
// which turn it into 0.
TEST(ValueForKey, EmptyTextForNullMapAndMissingKey) {
    const std::map<std::string, std::string> m{{"PosX1", "12"}};
    EXPECT_STREQ(valueForKey("PosX1", &m), "12");
    EXPECT_STREQ(valueForKey("PosY1", &m), "");
    EXPECT_STREQ(valueForKey("PosX1", nullptr), "");
}

} // namespace

namespace {

// Files that once aborted, crashed or exhausted the game: each bad record is skipped with
// one line naming it, and the records around it are kept.
TEST_F(LevelReaderTest, RecordsThePhysicsCannotHoldAreSkippedAndTheRestKept) {
    // This line also serves as the bad record of the repeated-record case, so it must be valid by
    // itself: there, only being the same as record 1 can get it skipped.
    const std::string good = R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="900" PosY2="50"/>)";
    const std::string after = platform("1200", "1500");
    // The reason is a fragment of the expected message. When several coordinates are out of range
    // the first one read is named: platform("0", "3.4028235e38") puts the value in both PosX2 and
    // PosX3, and PosX2 is reported. The size cases keep their coordinates within range, so that
    // the length or width check is the one that answers.
    const struct {
        const char* name;
        std::string record;
        const char* reason;
        std::string doctype = "";
    } cases[] = {
        {"corners at 1e30", R"(<Asset AssetType="Rectangle" PosX1="-1e30" PosY1="-1e30" PosX2="1e30" PosY2="-1e30"
            PosX3="1e30" PosY3="1e30" PosX4="-1e30" PosY4="1e30"/>)", "PosX1 \"-1e30\" is outside"},
        {"corners at the largest float", platform("0", "3.4028235e38"), "PosX2 \"3.4028235e38\" is outside"},
        {"a line up to 3e38", R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="6000" PosY2="3e38"/>)",
         "PosY2 \"3e38\" is outside"},
        {"3.4e38 through an entity", R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="6000" PosY2="&big;"/>)",
         "PosY2 \"3.4e38\" is outside", R"(<!DOCTYPE Level [<!ENTITY big "3.4e38">]>)"},
        {"a platform 2e10 wide", platform("0", "2e10"), "is outside"},
        {"a platform wider than the tile cap", platform("-600000", "600000"), "a platform wider than 65536 units"},
        {"a line longer than the tile cap", R"(<Asset AssetType="Line" PosX1="-40000" PosY1="50" PosX2="40000" PosY2="50"/>)",
         "a ground line longer than 65536 units"},
        {"a platform of no height", platform("0", "300", "50"), "a platform with no area"},
        {"a platform of no width", platform("300", "300"), "a platform with no area"},
        {"a platform whose top has no length", R"(<Asset AssetType="Rectangle" PosX1="0" PosY1="50" PosX2="300"
            PosY2="50" PosX3="0" PosY3="80" PosX4="0" PosY4="80"/>)", "a platform edge shorter than 1 unit"},
        {"a line of no length", R"(<Asset AssetType="Line" PosX1="40" PosY1="50" PosX2="40" PosY2="50"/>)",
         "a ground line shorter than 1 unit"},
        {"a rope across the level", R"(<Asset AssetType="RopePillar" PosX1="0" PosY1="150" PosX2="9000" PosY2="150"/>)",
         "a rope longer than 4096 units"},
        {"a repeated record", good, "the same as record 1"},
        {"a 10 MB attribute value", R"(<Asset AssetType="Line" PosX1="1e999)" + std::string(10'000'000, '9') +
                                        R"(" PosY1="50" PosX2="900" PosY2="50"/>)", "PosX1 \"1e999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The doctype has to stand between the declaration and the root element for the entity in
        // it to be defined when the record uses it.
        dir.write("LevelData8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.doctype + "<Level>" + good +
                                        c.record + after + "</Level>");
        eng::LogCapture log;
        auto reader = read(8);
        ASSERT_EQ(sink.records.size(), 2u);
        EXPECT_EQ(sink.records[0].kind, 1);
        EXPECT_EQ(sink.records[1].kind, 4);
        // 1500 is the right end of the platform after the bad record; the left bound stays at 0
        // because that platform starts at 1200.
        EXPECT_EQ(reader->getStageWidth(), 1500.0f) << "a skipped platform does not widen the stage";
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData8.xml: record 2 skipped: ", 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        // The 10 MB value makes this check matter: the message may quote only the start of it,
        // which is why its expected reason stops after a few digits.
        EXPECT_LE(log.lines()[0].size(), eng::Log::kMaxLineBytes) << "one short line, whatever the file holds";
    }
}

// A file inside every per-record limit can still ask for more than a level can hold:
// records are delivered while they fit the level's budget of ground tiles and bodies, one
// line says when it is spent, and smaller records after it (an end flag) still come.
TEST_F(LevelReaderTest, TheLevelsBudgetOfTilesAndBodiesIsSaidOnceAndWhatStillFitsIsKept) {
    using levellimits::kMaxLevelBodies;
    using levellimits::kMaxLevelTiles;
    // Integer division, plus one for the remainder: 65,000 / 128 is 507, so 508 tiles. Likewise
    // 4,000 / 24 is 166, so a rope costs 2 + 166 + 1 = 169 bodies. These must agree with the
    // reader's own costing, or the expected number of fitting records is off.
    const int tilesPerPlatform = 65'000 / 128 + 1;
    const int bodiesPerRope = 2 + 4'000 / 24 + 1;
    const struct {
        const char* name;
        // The index shifts each record a little so that no two are equal; identical ones would be
        // skipped as repeats and never reach the budget.
        std::function<std::string(int)> record; // the i-th of many
        int count;
        int fitting;
    } cases[] = {
        {"platforms 65,000 wide", [](int i) { return platform(std::to_string(i), std::to_string(65'000 + i)); },
         kMaxLevelTiles / tilesPerPlatform + 5, kMaxLevelTiles / tilesPerPlatform},
        {"ropes 4,000 long at one place",
         [](int i) {
             return R"(<Asset AssetType="RopePillar" PosX1="100" PosY1=")" + std::to_string(150 + i) +
                    R"(" PosX2="4100" PosY2="150"/>)";
         },
         kMaxLevelBodies / bodiesPerRope + 5, kMaxLevelBodies / bodiesPerRope},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string assets;
        for (int i = 0; i < c.count; ++i) assets += c.record(i);
        // This record comes after the budget has already turned larger ones away, so it shows that
        // the reader goes on and tries each later record by its own cost.
        assets += R"(<Asset AssetType="Obstacle" Type="13" PosX1="900" PosY1="67.5"/>)";
        level(8, "<Level>" + assets + "</Level>");
        eng::LogCapture log;
        read(8);
        ASSERT_EQ(sink.records.size(), size_t(c.fitting + 1));
        EXPECT_EQ(sink.records.back().kind, levelkind::kObstacle) << "the end flag still fits";
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        // Five records too many are written, but only the first that does not fit, number fitting
        // + 1, gets a line; the other four are dropped without one.
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData8.xml: record " + std::to_string(c.fitting + 1) + " skipped: ", 0), 0u)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("budget"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(LevelReaderTest, LimitsThemselvesStillRead) {
    // Each record sits exactly on a limit: coordinates of 1,000,000 either way, a line and a
    // platform of 1,000,000 - 934,464 = 65,536 units, a rope of 4,096 and a line of 1. The limits
    // are therefore inclusive, and a y of 1,000,000 passes even though it is then raised by 30.
    level(9, R"(<Level>
      <Asset AssetType="Line" PosX1="934464" PosY1="1000000" PosX2="1000000" PosY2="1000000"/>
      <Asset AssetType="Rectangle" PosX1="-1000000" PosY1="-1000000" PosX2="-934464" PosY2="-1000000"
             PosX3="-934464" PosY3="-999999" PosX4="-1000000" PosY4="-999999"/>
      <Asset AssetType="RopePillar" PosX1="0" PosY1="150" PosX2="4096" PosY2="150"/>
      <Asset AssetType="Line" PosX1="40" PosY1="50" PosX2="41" PosY2="50"/></Level>)");
    eng::LogCapture log;
    read(9);
    EXPECT_EQ(sink.records.size(), 4u);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

// The cap counts records read, not records delivered, so the skipped ones at the front use up part
// of it and kMaxRecords - bad obstacles get through.
TEST_F(LevelReaderTest, AFileStopsAtTheRecordCapAndReportsSkipsInBulk) {
    using levellimits::kMaxRecords;
    using levellimits::kReportedSkips;
    std::string assets;
    // Bad records first (counted but not delivered), then more good ones than the cap allows.
    const int bad = kReportedSkips + 10;
    // These lines are identical, yet each is reported as too short and not as a repeat of the one
    // before. Ten more than kReportedSkips are written, hence the "10 more records skipped" below.
    for (int i = 0; i < bad; ++i) assets += R"(<Asset AssetType="Line" PosX1="1" PosY1="50" PosX2="1" PosY2="50"/>)";
    for (int i = 0; i < kMaxRecords; ++i)
        assets += R"(<Asset AssetType="Obstacle" PosX1=")" + std::to_string(i) + R"(" PosY1="60" Type="6"/>)";
    level(10, "<Level>" + assets + "</Level>");
    eng::LogCapture log;
    read(10);
    EXPECT_EQ(sink.records.size(), size_t(kMaxRecords - bad)) << "records up to the cap are kept";
    EXPECT_EQ(log.count("skipped: a ground line shorter"), size_t(kReportedSkips));
    EXPECT_TRUE(log.contains("level: LevelData10.xml: 10 more records skipped"));
    EXPECT_TRUE(log.contains("level: LevelData10.xml: more than " + std::to_string(kMaxRecords) +
                             " records; records after it are not read"));
    // One line for each skip reported singly, one for the remaining ten together and one for the
    // cap.
    EXPECT_EQ(log.lines().size(), size_t(kReportedSkips + 2)) << ::testing::PrintToString(log.lines());
}

} // namespace
