// The level reader over real files: record conversion (kinds, the point order, the +30 on
// y, atof/atoi), which elements are records, the stage width, and bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "levels/XmlParsing.h"
#include "assets/FileUtils.h"
#include "base/Log.h"

namespace {

struct Record {
    bool saved;
    int level;
    int kind;
    eng::Point a, b, c, d;
    int type;
};

class RecordingSink : public LevelSink {
public:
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
    eng::RefPtr<XmlParsing> read(int n, bool saveMode = false) {
        sink.records.clear();
        return eng::makeRef<XmlParsing>(n, &sink, saveMode);
    }

    test::TempDir dir;
    RecordingSink sink;
    std::vector<std::string> saved;
};

bool same(eng::Point p, float x, float y) { return p.x == x && p.y == y; }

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
        level(1, std::string("<Level><Asset ") + c.attribute + R"( PosX1="5"/></Level>)");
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

    level(2, R"(<Level><Group><Asset AssetType="Obstacle" PosX1="4" Type="6"/></Group>
      <Asset AssetType="Line" PosX1="5"><Asset AssetType="Line" PosX1="6"/></Asset><Asset PosX1="7"/></Level>)");
    read(2);
    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records[0].a.x, 4);
    EXPECT_EQ(sink.records[1].a.x, 5);
    EXPECT_EQ(sink.records[2].a.x, 6) << "a nested Asset is a record of its own";
    EXPECT_EQ(sink.records[3].a.x, 7);
}

TEST_F(LevelReaderTest, StageWidthSpansTheRectanglesWithBothBoundsStartingAtZero) {
    const struct {
        const char* assets;
        float width;
    } cases[] = {
        {R"(<Asset AssetType="Rectangle" PosX1="40" PosX3="2000"/>)", 2000.0f},
        {R"(<Asset AssetType="Rectangle" PosX1="-60" PosX3="500"/>)", 560.0f},
        {R"(<Asset AssetType="Line" PosX1="-500" PosX2="9000"/><Asset AssetType="Obstacle" PosX1="7000"/>
            <Asset AssetType="RopePillar" PosX1="-300" PosX2="8000"/>)", 0.0f},
        {R"(<Asset AssetType="Rectangle" PosX1="300" PosX3="900"/><Asset AssetType="Rectangle" PosX1="100" PosX3="400"/>)",
         900.0f},
        // Bounds read PosX1 and PosX3 as written, not the lower of the two.
        {R"(<Asset AssetType="Rectangle" PosX1="800" PosX3="-200"/>)", 0.0f},
    };
    for (const auto& c : cases) {
        level(5, std::string("<Level>") + c.assets + "</Level>");
        EXPECT_EQ(read(5)->getStageWidth(), c.width) << c.assets;
    }
}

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
    for (const char* bad : {"nan", "inf", "-INF", "1e999"}) {
        level(7, std::string(R"(<Level><Asset AssetType="Line" PosX1="1" PosX2="2"/>
            <Asset AssetType="Rectangle" PosX1="0" PosX3="400" PosY4=")") + bad + R"("/>
            <Asset AssetType="Rectangle" PosX1="0" PosX3="300"/></Level>)");
        eng::LogCapture log;
        auto reader = read(7);
        ASSERT_EQ(sink.records.size(), 2u) << bad;
        EXPECT_EQ(sink.records[0].kind, 1);
        EXPECT_EQ(sink.records[1].d.x, 300);
        EXPECT_EQ(reader->getStageWidth(), 300.0f) << "the skipped platform does not widen the stage";
        ASSERT_EQ(log.lines().size(), 1u) << bad;
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData7.xml: record 2 skipped", 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("PosY4"), std::string::npos) << log.lines()[0];
    }
}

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
        level(12, R"(<Level><Asset AssetType="Rectangle" PosX1="0" PosX3="640"/><Asset AssetType="Line" </Level>)");
        eng::LogCapture log;
        auto reader = read(12);
        ASSERT_EQ(sink.records.size(), 1u);
        EXPECT_EQ(reader->getStageWidth(), 640.0f);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("level: LevelData12.xml: line ", 0), 0u) << log.lines()[0];
    }
}

TEST_F(LevelReaderTest, SaveModeHandsEveryRecordOnWithTheLevelNumber) {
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

TEST(ValueForKey, EmptyTextForNullMapAndMissingKey) {
    const std::map<std::string, std::string> m{{"PosX1", "12"}};
    EXPECT_STREQ(valueForKey("PosX1", &m), "12");
    EXPECT_STREQ(valueForKey("PosY1", &m), "");
    EXPECT_STREQ(valueForKey("PosX1", nullptr), "");
}

} // namespace
