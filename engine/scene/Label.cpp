/*
 * Two kinds of text node: one drawn through a font, the other from equal cells of an image. Both
 * recompute their content size when their text is set, so layout and hit tests work without
 * drawing anything. Rendering is split into a prepare step and a draw step, and neither changes
 * the node.
 */
#include "scene/Label.h"

#include "assets/Font.h"
#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign) {
    auto l = makeRef<Label>();
    l->m_fontName = fontFile;
    l->m_fontPath = FontCache::getInstance().resolve(fontFile);
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_text = text;
    // Measuring reads the path, size, text and dimensions, so this has to follow all of them.
    l->relayout();
    return l;
}

Label::Label() { m_anchor = Vec2(0.5f, 0.5f); }

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    relayout();
}

void Label::setDimensions(float w, float h) {
    m_dimensions = Size(w, h);
    relayout();
}

// A positive width and height are used as they stand, with no font lookup. Otherwise the text is
// measured and a positive width replaces the measured one: dimensions 200 x 0 with a measured 120
// x 24 give 200 x 24.
void Label::relayout() {
    if (m_dimensions.width > 0 && m_dimensions.height > 0) {
        setContentSize(m_dimensions);
        return;
    }
    Size s = FontCache::getInstance().measure(m_fontPath, m_fontSize, m_text);
    if (m_dimensions.width > 0) s.width = m_dimensions.width;
    setContentSize(s);
}

// Preparing and drawing both build their run here, so the prepared text matches the drawn text.
// Alignment is read only now, so changing it needs no relayout.
TextRun Label::textRun() const {
    TextRun run;
    run.fontPath = m_fontPath;
    run.fontSize = m_fontSize;
    run.text = m_text;
    run.size = m_contentSize;
    run.hAlign = static_cast<int>(m_hAlign);
    return run;
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (m_text.empty()) return;
    renderer.drawText(toWorld, textRun(), Color4B(m_color, opacity));
}

void Label::prepareForDrawing(Renderer& renderer) {
    if (!m_text.empty()) renderer.prepareText(textRun());
}

// ---------------------------------------------------------------- char map

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                      int itemHeight, int startCharMap) {
    auto l = makeRef<LabelAtlas>();
    l->m_texture = Director::getInstance()->getTextureCache().addImage(charMapFile);
    l->m_itemW = itemWidth;
    l->m_itemH = itemHeight;
    l->m_start = startCharMap;
    // The content size is a multiple of the cell size, so the cell fields must be set first.
    l->setString(text);
    return l;
}

LabelAtlas::LabelAtlas() { m_anchor = Vec2(0, 0); }

void LabelAtlas::setString(const std::string& text) {
    m_text = text;
    setContentSize(Size(float(m_itemW) * float(text.size()), float(m_itemH)));
}

void LabelAtlas::prepareForDrawing(Renderer& renderer) {
    if (m_texture) renderer.prepareTexture(*m_texture);
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (!m_texture || m_itemW <= 0 || m_itemH <= 0) return;
    const int tw = m_texture->pixelsWide(), th = m_texture->pixelsHigh();
    // A 160 pixel wide image with 16 pixel cells has 10 per row; with start 48, 'A' (65) is index
    // 17, so column 7 of row 1.
    const int perRow = std::max(1, tw / m_itemW);
    for (size_t i = 0; i < m_text.size(); ++i) {
        // The cast keeps bytes above 127 from turning negative where char is signed.
        const int idx = static_cast<unsigned char>(m_text[i]) - m_start;
        if (idx < 0) continue;
        const int col = idx % perRow, row = idx / perRow;
        const float u0 = float(col * m_itemW) / float(tw), u1 = float((col + 1) * m_itemW) / float(tw);
        const float v0 = float(row * m_itemH) / float(th), v1 = float((row + 1) * m_itemH) / float(th);
        if (v1 > 1.0001f) continue; // beyond the strip
        // Position follows the byte index, so a skipped character leaves an empty cell.
        const float x = float(i) * float(m_itemW);
        Vec2 corners[4] = {toWorld.apply({x, 0}), toWorld.apply({x + float(m_itemW), 0}),
                           toWorld.apply({x, float(m_itemH)}), toWorld.apply({x + float(m_itemW), float(m_itemH)})};
        // Image rows run downwards while y points up, so the cell's lower edge v1 goes with the
        // corners at y = 0.
        Vec2 uvs[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        renderer.drawQuad(*m_texture, corners, uvs, Color4B(m_color, opacity), BlendMode::Normal);
    }
}

} // namespace eng
