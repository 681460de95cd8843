#pragma once
// Textures and sprite-sheet frames.
//
// A Texture knows its file and pixel size without a window (read from the PNG header),
// so layout and hit tests are the same headless and on screen. A backend may hang its own
// data on it (the decoded GPU texture). One pixel of an image is one design point.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Texture : public Ref {
public:
    Texture(std::string name, std::string fullPath, int width, int height)
        : m_name(std::move(name)), m_fullPath(std::move(fullPath)), m_width(width), m_height(height) {}
    const std::string& name() const { return m_name; }
    const std::string& fullPath() const { return m_fullPath; }
    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(float(m_width), float(m_height)); }

    // Backend-owned data (e.g. the uploaded texture); released with the texture.
    std::shared_ptr<void> backendData;

private:
    std::string m_name, m_fullPath;
    int m_width, m_height;
};

// Loads each image once (cached by full path). Image names are resource names; a name
// asked for before is answered from memory, without a file-system call, while the
// resource roots stay the same.
class TextureCache {
public:
    // The largest image side loaded, in pixels: a PNG whose header claims more is refused
    // before anything decodes it (a 100000 x 100000 header would otherwise ask for 40 GB).
    static constexpr int kMaxImageSide = 4096;

    // Null (and one log line per name) when the image cannot be found or read, or its
    // header claims more than kMaxImageSide on a side.
    RefPtr<Texture> addImage(const std::string& name);
    RefPtr<Texture> getTextureForKey(const std::string& name) const;
    void removeAllTextures();
    // Drops every texture nothing but the cache holds (a screen going away frees what only
    // it showed); textures still shown by a sprite or a sheet frame stay.
    void removeUnusedTextures();
    size_t size() const { return m_byPath.size(); }
    // The textures loaded since the current frame began (or since the start, before the
    // first frame): what the code building a scene loaded, shown yet or not.
    const std::vector<Texture*>& loadedThisFrame() const { return m_loadedThisFrame; }
    void startFrame() { m_loadedThisFrame.clear(); }

    // Reads width and height from a PNG file header; false when it is not a readable PNG.
    static bool readPngSize(const std::string& path, int& width, int& height);

private:
    // The texture a name gave under the current resource roots, or null.
    Texture* knownByName(const std::string& name) const;

    std::unordered_map<std::string, RefPtr<Texture>> m_byPath;
    // Names already resolved (not owning: every texture here is also in m_byPath), valid
    // for one generation of the resource roots.
    mutable std::unordered_map<std::string, Texture*> m_byName;
    std::vector<Texture*> m_loadedThisFrame; // not owning: each is also in m_byPath
    mutable uint64_t m_byNameGeneration = 0;
    std::unordered_map<std::string, bool> m_reportedMissing;
};

// A named rectangle of a sheet texture. `rect` is in texture pixels with the frame's
// unrotated width and height; when `rotated`, the pixels are stored turned a quarter turn
// clockwise in the texture (they occupy rect.size.height × rect.size.width there).
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(RefPtr<Texture> tex, const Rect& rect, bool rotated = false,
                                      const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size::ZERO);
    RefPtr<Texture> texture;
    Rect rect;
    bool rotated = false;
    Vec2 offset;       // centre offset of the trimmed rect inside the original, points
    Size originalSize; // untrimmed size
    std::string name;
};

// Frames of loaded ".plist" sheets by frame name.
class SpriteFrameCache {
public:
    // Loads every frame of the sheet; false (and a log line) when it cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    bool isSheetLoaded(const std::string& plist) const { return m_loadedSheets.count(plist) > 0; }
    void removeAll();
    const std::map<std::string, RefPtr<SpriteFrame>>& frames() const { return m_frames; }

private:
    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, bool> m_loadedSheets;
};

} // namespace eng
