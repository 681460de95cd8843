/*
 * Builds PNG files byte by byte, with no compression library, and drives a director through a
 * test's set-up, frames and teardown. The writer packs raw pixels into a zlib stream of stored
 * blocks, then wraps each part in a checksummed chunk. Input is only queued here and takes effect
 * when a later frame runs. The recording renderer turns draw calls into plain corner lists that a
 * test can compare.
 */
#include "CoreFixtures.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

#include "assets/FileUtils.h"

namespace test {
namespace {

// The table is built once, on first use. Inverting on entry and exit lets a returned value be
// passed back as `crc` to continue over more data.
uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG needs; 0xff000080 therefore gives the pixel bytes ff 00 00
// 80.
void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xff));
}

// The length counts only the data, while the checksum covers type and data.
void chunk(std::string& out, const char type[4], const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

} // namespace

void writePng(const std::string& path, int width, int height, uint32_t rgba) {
    std::string raw; // filter byte 0, then the row's pixels
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) put32(raw, rgba);
    }
    std::string z = {char(0x78), char(0x01)};
    size_t pos = 0;
    do {
        // A stored block's length field has 16 bits. 70000 bytes become a block of 65535 with flag
        // 0, then one of 4465 with flag 1.
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(char(len & 0xff));
        z.push_back(char(len >> 8));
        z.push_back(char(~len & 0xff));
        z.push_back(char((~len >> 8) & 0xff));
        z.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the unpacked bytes, which ends a zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    ihdr += std::string{char(8), char(6), char(0), char(0), char(0)}; // 8-bit RGBA
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << png;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void CoreTest::SetUp() {
    // Saved before being replaced, so that TearDown can put them back.
    m_savedRoots = eng::FileUtils::getInstance().searchRoots();
    eng::FileUtils::getInstance().setSearchRoots({m_dir.path()});
    m_scene = eng::Scene::create();
    director().runWithScene(m_scene.get());
}

void CoreTest::TearDown() {
    m_scene.reset();
    eng::Director::purge();
    eng::FileUtils::getInstance().setSearchRoots(m_savedRoots);
}

void CoreTest::frames(int n) {
    for (int i = 0; i < n; ++i) director().mainLoop(kFrame);
}

void CoreTest::queueTouch(eng::InputEvent::Type type, int id, eng::Vec2 p) {
    director().queueInput(eng::InputEvent{type, id, p, eng::KeyCode::KEY_NONE});
}

void CoreTest::queueKey(eng::KeyCode key) {
    director().queueInput(eng::InputEvent{eng::InputEvent::Type::KeyDown, 0, {}, key});
    director().queueInput(eng::InputEvent{eng::InputEvent::Type::KeyUp, 0, {}, key});
}

std::string CoreTest::image(const std::string& name, int width, int height) const {
    writePng(m_dir.file(name), width, height);
    return name;
}

// Vertices 3 and 4 repeat tl and br, so they are skipped. Fewer than six left over are ignored.
void RecordingRenderer::drawTriangles(const eng::Texture& texture, const eng::Vertex* v, size_t count,
                                      eng::BlendMode) {
    // drawQuad sends bl, br, tl, tl, br, tr.
    for (size_t i = 0; i + 5 < count; i += 6)
        quads.push_back(Quad{&texture, v[i].pos, v[i + 1].pos, v[i + 2].pos, v[i + 5].pos, v[i].color});
}

void RecordingRenderer::drawSolidRect(const eng::AffineTransform& toWorld, const eng::Rect& r, const eng::Color4B& c,
                                      eng::BlendMode) {
    rects.push_back(SolidRect{toWorld.apply(r.origin), toWorld.apply({r.getMaxX(), r.getMaxY()}), c});
}

} // namespace test
