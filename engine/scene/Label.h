#pragma once
// Text labels (TTF) and character-map labels (fixed-size cells of an image).
// A label's content size comes from the font's metrics, so layout is the same with
// or without a window. Anchor defaults to the middle.
#include <string>

#include "assets/Texture.h"
#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

enum class TextHAlignment { LEFT = -1, CENTER = 0, RIGHT = 1 };

class Label : public Node {
public:
    // `fontFile` is the name the game uses; see FontCache for how it is resolved.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT);
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& font, float fontSize) {
        return createWithTTF(text, font, fontSize);
    }
    Label();

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    float getFontSize() const { return m_fontSize; }
    const std::string& getFontName() const { return m_fontName; }
    const std::string& fontPath() const { return m_fontPath; }
    void setTextColor(const Color4B& c) { m_color = Color3B(c.r, c.g, c.b); }
    void setDimensions(float w, float h);
    void setHorizontalAlignment(TextHAlignment a) { m_hAlign = a; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    void prepareForDrawing(Renderer& renderer) override;
    const char* kindName() const override { return "Label"; }
    bool describeText(std::string& out) const override { out = m_text; return true; }

private:
    void relayout();
    TextRun textRun() const;
    std::string m_text, m_fontName, m_fontPath;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
};

// Characters drawn from an image of fixed-size cells, row by row, starting at `startChar`.
class LabelAtlas : public Node {
public:
    static RefPtr<LabelAtlas> create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, int startCharMap);
    LabelAtlas();
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    void prepareForDrawing(Renderer& renderer) override;
    const char* kindName() const override { return "LabelAtlas"; }
    std::string describeImage() const override { return m_texture ? m_texture->name() : std::string(); }
    bool describeText(std::string& out) const override { out = m_text; return true; }

private:
    RefPtr<Texture> m_texture;
    std::string m_text;
    int m_itemW = 0, m_itemH = 0, m_start = 0;
};

} // namespace eng
