#pragma once
// The level reader. One reader reads one level file "LevelData%d.xml" completely while it
// is constructed and hands every "Asset" record to its sink: built at once (build mode,
// CreatingLevel) or kept for the endless mode (save mode, SaveAllLevels). Afterwards it
// only remembers the stage width it measured.
//
// Record conversion: numbers with C atof narrowed to float, "Type" with C atoi, missing
// attributes read as 0; 30 is added to every y; the points go out in the order
// A = point 1, B = point 4, C = point 2, D = point 3. Kinds: "Line" 1, "Obstacle" 2,
// "RopePillar" 3, "Rectangle" 4, anything else -1 (passed on; the sink ignores it).
// What the physics cannot hold never reaches it. A record is skipped, with a log line
// naming it, and the rest of the level is kept, when:
// - a coordinate (as written, before the +30) is not a finite number or lies outside
//   ±kMaxCoordinate grid units;
// - a ground line is shorter than kMinEdge or longer than kMaxSpan;
// - a platform has no area (its width PosX2 − PosX1 or its height PosY4 − PosY1 is not
//   positive), an edge the physics uses shorter than kMinEdge, or a width above kMaxSpan;
// - a rope runs longer than kMaxRopeSpan;
// - it repeats an earlier record exactly (same kind, points and type);
// - it would take the level past its budget of kMaxLevelTiles ground tiles or
//   kMaxLevelBodies bodies (a ground line or platform makes one body and a tile per 128
//   units and one more, an obstacle one body, a rope its two anchors and a segment per 24
//   units). The record that first finds the budget spent gets a line saying so; later
//   ones that do not fit are skipped without one.
// The first kReportedSkips skipped records of a file get a line each, the rest one line
// together. A file stops being read after kMaxRecords "Asset" records (one line).
// An attribute the reader does not know (a misspelt "Posx1" leaves PosX1 at 0) and an
// AssetType it does not know get one line each per file, at their first record.
//
// Stage width: the largest PosX3 minus the smallest PosX1 of the "Rectangle" records,
// both bounds starting at 0; a file without rectangles is 0 wide.
//
// Callers depend on the names as spelled here (parseXMLFileName next to parseXmlFile).
#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "base/Ref.h"
#include "base/Types.h"
#include "xml/SaxReader.h"

// Receiver of a level file's records (GameLayer). Points are grid units.
class LevelSink {
public:
    virtual ~LevelSink() = default;
    virtual void CreatingLevel(int kind, eng::Point a, eng::Point b, eng::Point c, eng::Point d, int type) = 0;
    virtual void SaveAllLevels(int level, int kind, eng::Point a, eng::Point b, eng::Point c, eng::Point d,
                               int type) = 0;
};

// Limits of what a level file may ask of the game (grid units unless said).
namespace levellimits {
inline constexpr float kMaxCoordinate = 1'000'000.0f;
inline constexpr float kMinEdge = 1.0f;
inline constexpr float kMaxSpan = 65'536.0f; // 512 ground tiles of 128
inline constexpr float kMaxRopeSpan = 4'096.0f;
inline constexpr int kMaxRecords = 2'000;
// Per level file (each chained stage has its own): a real level needs a few hundred of
// each, and past these the level's memory and step time would grow without bound.
inline constexpr int kMaxLevelTiles = 8'192;  // about a million units of ground
inline constexpr int kMaxLevelBodies = 4'096;
inline constexpr float kRopeSegmentSpan = 24.0f; // grid units per rope segment, for the budget
inline constexpr int kReportedSkips = 20;
// The endless run measures a stage narrower than this as this wide, so the chain of
// stages always moves on (a stage without platforms is 0 wide).
inline constexpr float kMinStageWidth = 480.0f;
} // namespace levellimits

namespace levelkind {
inline constexpr int kLine = 1;
inline constexpr int kObstacle = 2;
inline constexpr int kRopePillar = 3;
inline constexpr int kRectangle = 4;
inline constexpr int kUnknown = -1;
} // namespace levelkind

// The value stored under `key`, or "" when `map` is null or has no such key. The text
// stays valid while the map lives.
const char* valueForKey(const char* key, const std::map<std::string, std::string>* map);

class XmlParsing : public eng::Ref, public eng::SaxDelegate {
public:
    // Reads "LevelData<level>.xml" now; `sink` (not owned) receives every record before
    // the constructor returns. A missing or malformed file gives fewer or no records and
    // one log line.
    XmlParsing(int level, LevelSink* sink, bool saveMode);

    // Resolves `fileName` through the resource roots and reads it.
    void parseXmlFile(const std::string& fileName);
    // Reads the file at `fullPath`; non-zero when the whole document was read.
    int parseXMLFileName(const std::string& fullPath);

    // eng::SaxDelegate
    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string& name) override { (void)name; }
    void textHandler(const std::string& text) override { (void)text; }

    float getStageWidth() const { return m_rightBound - m_leftBound; }
    int getLevelNumber() const { return m_levelNumber; }
    bool isSaveMode() const { return m_saveMode; }
    const std::string& getFileName() const { return m_fileName; }

private:
    LevelSink* m_sink = nullptr; // not owned
    int m_levelNumber = 0;
    float m_leftBound = 0.0f;  // smallest rectangle PosX1, grid units
    float m_rightBound = 0.0f; // largest rectangle PosX3
    bool m_saveMode = false;
    std::string m_fileName;
    int m_recordIndex = 0; // "Asset" records seen so far (for log lines)
    int m_skipped = 0;
    int m_tilesBudgeted = 0;  // ground tiles of the records delivered
    int m_bodiesBudgeted = 0; // bodies of the records delivered
    bool m_budgetReported = false;
    // Records delivered so far (kind, the eight numbers, type), to refuse exact repeats.
    using RecordKey = std::tuple<int, std::array<float, 8>, int>;
    std::map<RecordKey, int> m_delivered;
    std::set<std::string> m_warned; // unknown attribute names and kinds already reported

    void skip(const std::string& why);
};
