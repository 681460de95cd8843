/*
 * Generates level XML from a few repeating patterns. The two public writers lay ground or floor
 * pieces end to end, addOverhead hangs platforms, ropes and pickups above them, and LevelFile
 * turns each shape into one Asset element. Positions depend only on the constants and the
 * requested length, so the same arguments give the same file.
 */
#include "GeneratedLevels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// Level-file coordinates (the game adds 30 to every y).
constexpr float kGroundY = 50.0f;
// One cycle of six pieces covers 3840 units. The matching rises add up to zero, so city ground
// goes 50, 66, 66, 50, 58, 50 and starts the next cycle at the height it began with, however long
// the level is.
constexpr std::array<float, 6> kPieceWidths = {640, 384, 896, 512, 1152, 256};
// Heights at the end of each piece: gentle slopes up and down, no steps.
constexpr std::array<float, 6> kPieceRise = {0, 16, 0, -16, 8, -8};
constexpr float kPlatformEvery = 1600, kPlatformFirst = 1200, kPlatformWidth = 300;
constexpr float kPlatformBottom = 170, kPlatformTop = 200; // far above his head
constexpr float kRopeEvery = 2400, kRopeFirst = 2000, kRopeLength = 240, kRopeY = 230;
// Pickups hung out of his reach: they stream, animate once near and are never taken.
constexpr float kStarEvery = 400, kStarFirst = 1000, kHeartEvery = 3200, kHeartFirst = 1800, kPickupY = 250;
constexpr int kStar = 6, kHeart = 12;

// Holds one open level file: the constructor writes the header and the destructor the closing tag,
// so the XML is complete only once the object has gone out of scope.
class LevelFile {
public:
    // Replaces an existing file. The folder has to exist already, since opening a stream does not
    // create it; a failed open throws.
    explicit LevelFile(const std::string& path) : m_out(path, std::ios::binary | std::ios::trunc) {
        if (!m_out) throw std::runtime_error("cannot write " + path);
        m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n";
    }
    ~LevelFile() { m_out << "</Level>\n"; }

    void line(float x1, float y1, float x2, float y2) {
        record("Line", {x1, y1, x2, y2, 0, 0, 0, 0});
    }
    // Corners counter-clockwise from the lower left, as level files give them.
    void platform(float x1, float bottom, float x2, float top) {
        // For example 1200, 170, 1500, 200 gives the corners (1200,170), (1500,170), (1500,200),
        // (1200,200).
        record("Rectangle", {x1, bottom, x2, bottom, x2, top, x1, top});
    }
    void rope(float x1, float y1, float x2, float y2) { record("RopePillar", {x1, y1, x2, y2, 0, 0, 0, 0}); }
    void obstacle(int type, float x, float y) { record("Obstacle", {x, y, x, y, 0, 0, 0, 0}, type); }

private:
    void record(const char* kind, std::array<float, 8> v, int type = 0) {
        char buf[360];
        // %g keeps six significant digits, so whole coordinates up to 999999 come out exactly,
        // while 1234567 would be written as 1.23457e+06. Longer levels would need another format.
        std::snprintf(buf, sizeof buf,
                      "  <Asset AssetType=\"%s\" Type=\"%d\" PosX1=\"%g\" PosY1=\"%g\" PosX2=\"%g\" PosY2=\"%g\" "
                      "PosX3=\"%g\" PosY3=\"%g\" PosX4=\"%g\" PosY4=\"%g\"/>\n",
                      kind, type, double(v[0]), double(v[1]), double(v[2]), double(v[3]), double(v[4]),
                      double(v[5]), double(v[6]), double(v[7]));
        m_out << buf;
    }
    std::ofstream m_out;
};

std::string levelPath(const std::string& dir, int number) {
    return dir + "/LevelData" + std::to_string(number) + ".xml";
}

// High platforms, ropes and pickups over [from, to).
void addOverhead(LevelFile& file, float from, float to) {
    // Counting starts at the fixed first position, not at `from`, so the pattern stays put for any
    // range. A platform must also end inside the range: up to 6000 they start at 1200, 2800 and
    // 4400, and one at 6000 would end at 6300 and is left out.
    for (float x = kPlatformFirst; x + kPlatformWidth <= to; x += kPlatformEvery)
        if (x >= from) file.platform(x, kPlatformBottom, x + kPlatformWidth, kPlatformTop);
    for (float x = kRopeFirst; x + kRopeLength <= to; x += kRopeEvery)
        if (x >= from) file.rope(x, kRopeY, x + kRopeLength, kRopeY);
    for (float x = kStarFirst; x < to; x += kStarEvery)
        if (x >= from) file.obstacle(kStar, x, kPickupY);
    for (float x = kHeartFirst; x < to; x += kHeartEvery)
        if (x >= from) file.obstacle(kHeart, x, kPickupY);
}

} // namespace

void writeCityLevel(const std::string& dir, int number, float groundLength) {
    LevelFile file(levelPath(dir, number));
    float x = -100, y = kGroundY;
    for (size_t i = 0; x < groundLength; ++i) {
        const size_t k = i % kPieceWidths.size();
        // The last piece is cut to end exactly at groundLength, which also ends the loop. With
        // 6000 the tenth piece runs from 5660 to 6000 instead of 6172, but still drops its full 16
        // units.
        const float end = std::min(groundLength, x + kPieceWidths[k]);
        const float y2 = y + kPieceRise[k];
        file.line(x, y, end, y2);
        x = end;
        y = y2;
    }
    addOverhead(file, 0, groundLength);
}

void writeJungleStages(const std::string& dir, float stageLength) {
    for (int level = 1; level <= 24; ++level) {
        // Scoped to the loop body, so each stage is finished and closed before the next is opened.
        // All 24 get the same content.
        LevelFile file(levelPath(dir, level));
        // Floors 80 units thick with their top where city ground runs.
        float x = 0;
        for (size_t i = 0; x < stageLength; ++i) {
            const float end = std::min(stageLength, x + kPieceWidths[i % kPieceWidths.size()]);
            file.platform(x, kGroundY - 80, end, kGroundY);
            x = end;
        }
        addOverhead(file, 0, stageLength);
    }
}

} // namespace bench
