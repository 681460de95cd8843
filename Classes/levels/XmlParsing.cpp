/*
 * Turns one level file into calls on a sink, all while the reader object is being constructed. The
 * constructor builds the file name, parseXmlFile finds the file, and parseXMLFileName runs the SAX
 * reader, which calls back into startElement. There a record passes the number, shape, repeat and
 * budget checks in that order, and only then widens the stage and reaches the sink. Counters,
 * delivered records and bounds are members that are not reset, so one object serves one file.
 */
#include "levels/XmlParsing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "assets/FileUtils.h"
#include "base/Log.h"
#include "levels/GroundTiles.h"
#include "base/FloatMath.h"

namespace {

constexpr float kYRaise = 30.0f; // level files are authored 30 units lower than shown

std::string whole(float v) { return std::to_string(static_cast<long>(v)); }

int kindOf(const char* assetType) {
    if (std::strcmp(assetType, "Line") == 0) return levelkind::kLine;
    if (std::strcmp(assetType, "Obstacle") == 0) return levelkind::kObstacle;
    if (std::strcmp(assetType, "RopePillar") == 0) return levelkind::kRopePillar;
    if (std::strcmp(assetType, "Rectangle") == 0) return levelkind::kRectangle;
    return levelkind::kUnknown;
}

} // namespace

const char* valueForKey(const char* key, const std::map<std::string, std::string>* map) {
    // The result is never null, so startElement can hand it straight to atof, atoi and strcmp.
    if (!map || !key) return "";
    auto it = map->find(key);
    return it == map->end() ? "" : it->second.c_str();
}

XmlParsing::XmlParsing(int level, LevelSink* sink, bool saveMode)
    : m_sink(sink), m_levelNumber(level), m_saveMode(saveMode) {
    char name[32];
    std::snprintf(name, sizeof name, "LevelData%d.xml", level);
    m_fileName = name;
    // The sink is called from inside this call, before the creator has the object, so the stage
    // width can be asked for only afterwards.
    parseXmlFile(m_fileName);
}

void XmlParsing::parseXmlFile(const std::string& fileName) {
    const std::string found = eng::FileUtils::getInstance().fullPathForFilename(fileName);
    if (found.empty()) {
        eng::Log::write("level: " + fileName + ": not found; the level is empty");
        return;
    }
    // A resource root may be relative to the working directory; the XML reader takes only
    // an absolute path as a path (anything else is a resource name to look up again).
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(found, ec);
    parseXMLFileName(ec ? found : full.string());
}

int XmlParsing::parseXMLFileName(const std::string& fullPath) {
    std::string error;
    const bool whole = eng::SaxReader::parseFile(fullPath, *this, &error);
    if (m_skipped > levellimits::kReportedSkips)
        eng::Log::write("level: " + m_fileName + ": " + std::to_string(m_skipped - levellimits::kReportedSkips) +
                        " more records skipped");
    if (whole) return 1;
    eng::Log::write("level: " + m_fileName + ": " + error + "; records after it are not read");
    return 0;
}

void XmlParsing::skip(const std::string& why) {
    // The counter goes up even when no line is written, so parseXMLFileName can report the rest:
    // with 23 skips, 20 get a line and the summary says 3 more.
    if (++m_skipped > levellimits::kReportedSkips) return;
    eng::Log::write("level: " + m_fileName + ": record " + std::to_string(m_recordIndex) + " skipped: " + why);
}

void XmlParsing::startElement(const std::string& name, const Attributes& attributes) {
    // A fresh map per element; for a repeated attribute name the first value wins.
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : attributes) values.emplace(key, value);
    if (name != "Asset") return;
    ++m_recordIndex;

    if (m_recordIndex > levellimits::kMaxRecords) {
        stopParsing("more than " + std::to_string(levellimits::kMaxRecords) + " records");
        return;
    }

    static constexpr const char* kCoordinates[8] = {"PosX1", "PosY1", "PosX2", "PosY2",
                                                    "PosX3", "PosY3", "PosX4", "PosY4"};
    // What the reader would otherwise pass over in silence, once per name in a file.
    auto warnOnce = [&](const std::string& key, const std::string& text) {
        if (!m_warned.insert(key).second) return;
        eng::Log::write("level: " + m_fileName + ": record " + std::to_string(m_recordIndex) + " (line " +
                        std::to_string(currentLine()) + "): " + text);
    };
    // Runs before the values are checked, so a misspelt name is reported even when the record is
    // then skipped, for instance because the missing coordinate reads as 0.
    for (const auto& [key, value] : attributes) {
        bool known = key == "AssetType" || key == "Type";
        for (const char* c : kCoordinates) known = known || key == c;
        if (!known)
            warnOnce("attribute " + key, "unknown attribute \"" + key +
                                             "\" ignored (the reader knows AssetType, PosX1 to PosY4 and Type, "
                                             "written exactly so)");
    }
    float v[8];
    for (int i = 0; i < 8; ++i) {
        const char* text = valueForKey(kCoordinates[i], &values);
        v[i] = static_cast<float>(std::atof(text));
        // atof accepts "nan" and "inf". This test has to come first because a NaN compares false
        // with the limit below and would slip through, and the map of delivered records needs
        // numbers it can order.
        if (!std::isfinite(v[i])) return skip(std::string(kCoordinates[i]) + " \"" + text + "\" is not a finite number");
        if (std::fabs(v[i]) > levellimits::kMaxCoordinate)
            return skip(std::string(kCoordinates[i]) + " \"" + text + "\" is outside \u00b1" + whole(levellimits::kMaxCoordinate));
    }
    const int type = std::atoi(valueForKey("Type", &values));
    const int kind = kindOf(valueForKey("AssetType", &values));
    // An unknown kind is not dropped here: it matches none of the shape checks and costs no tiles
    // or bodies, but is still refused as a repeat.
    if (kind == levelkind::kUnknown)
        warnOnce(std::string("kind ") + valueForKey("AssetType", &values),
                 std::string("unknown AssetType \"") + valueForKey("AssetType", &values) +
                     "\" ignored (the kinds are Line, Obstacle, RopePillar and Rectangle, written exactly so)");
    const float x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], x3 = v[4], y3 = v[5], x4 = v[6], y4 = v[7];

    using levellimits::kMaxSpan;
    using levellimits::kMinEdge;
    auto length = [](float ax, float ay, float bx, float by) { return eng::fmath::hypot(bx - ax, by - ay); };
    if (kind == levelkind::kLine) {
        // The lower limit takes the true length, the upper one only the horizontal extent, which
        // is also what the tile count below uses. A vertical line from (0, 0) to (0, 50) passes
        // both.
        const float surface = length(x1, y1, x2, y2);
        if (surface < kMinEdge) return skip("a ground line shorter than " + whole(kMinEdge) + " unit");
        if (std::fabs(x2 - x1) > kMaxSpan) return skip("a ground line longer than " + whole(kMaxSpan) + " units");
    } else if (kind == levelkind::kRectangle) {
        // Corners 1 lower left, 2 lower right, 3 upper right, 4 upper left; the physics
        // uses the top (4 to 3), the left side (4 to 1) and the bottom (1 to 2).
        const float width = x2 - x1, height = y4 - y1;
        if (!(width > 0.0f && height > 0.0f))
            return skip("a platform with no area (width " + std::to_string(width) + ", height " +
                        std::to_string(height) + ")");
        if (length(x4, y4, x3, y3) < kMinEdge || length(x4, y4, x1, y1) < kMinEdge || length(x1, y1, x2, y2) < kMinEdge)
            return skip("a platform edge shorter than " + whole(kMinEdge) + " unit");
        if (width > kMaxSpan || std::fabs(x3 - x4) > kMaxSpan) return skip("a platform wider than " + whole(kMaxSpan) + " units");
    } else if (kind == levelkind::kRopePillar) {
        if (length(x1, y1, x2, y2) > levellimits::kMaxRopeSpan) return skip("a rope longer than " + whole(levellimits::kMaxRopeSpan) + " units");
    }
    const RecordKey key{kind, {x1, y1, x2, y2, x3, y3, x4, y4}, type};
    if (auto [it, fresh] = m_delivered.emplace(key, m_recordIndex); !fresh)
        return skip("the same as record " + std::to_string(it->second));

    // What the record costs the level's budget; a record over it is skipped, as are the
    // later ones that do not fit (smaller ones still may).
    int tiles = 0, bodies = 0;
    if (kind == levelkind::kLine || kind == levelkind::kRectangle) {
        tiles = groundTilesFor(std::fabs(x2 - x1)).full + 1;
        bodies = 1;
    } else if (kind == levelkind::kObstacle) {
        bodies = 1;
    } else if (kind == levelkind::kRopePillar) {
        // A rope of 100 units counts ceil(100 / 24) = 5 segments and 2 anchors, 7 bodies.
        bodies = 2 + static_cast<int>(std::ceil(length(x1, y1, x2, y2) / levellimits::kRopeSegmentSpan));
    }
    // Tested before adding, so the totals never pass the limits but may reach them: at 8190 tiles
    // a record of 2 still fits and one of 3 does not.
    if (m_tilesBudgeted + tiles > levellimits::kMaxLevelTiles || m_bodiesBudgeted + bodies > levellimits::kMaxLevelBodies) {
        // The key went in above, but this record is not delivered; left in place, it would make a
        // later repeat point at a record the sink never got.
        m_delivered.erase(key);
        if (m_budgetReported) return;
        m_budgetReported = true;
        return skip("the level's budget of " + std::to_string(levellimits::kMaxLevelTiles) + " ground tiles and " +
                    std::to_string(levellimits::kMaxLevelBodies) +
                    " bodies is spent; later records that do not fit are skipped too");
    }
    m_tilesBudgeted += tiles;
    m_bodiesBudgeted += bodies;

    if (kind == levelkind::kRectangle) {
        // Bounds use the values as read; only platforms widen the stage.
        if (m_leftBound > x1) m_leftBound = x1;
        // Both bounds start at 0, so a single platform with PosX1 200 and PosX3 500 makes the
        // stage 500 wide, not 300.
        if (m_rightBound < x3) m_rightBound = x3;
    }

    // The raise comes last, so the limits, the repeat key and the bounds work on the numbers as
    // written; a y of 100 leaves as 130.
    const eng::Point a(x1, y1 + kYRaise);
    const eng::Point b(x4, y4 + kYRaise);
    const eng::Point c(x2, y2 + kYRaise);
    const eng::Point d(x3, y3 + kYRaise);
    // Without a sink the file is still checked and the stage width measured.
    if (!m_sink) return;
    if (m_saveMode)
        m_sink->SaveAllLevels(m_levelNumber, kind, a, b, c, d, type);
    else
        m_sink->CreatingLevel(kind, a, b, c, d, type);
}
