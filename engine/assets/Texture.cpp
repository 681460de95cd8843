#include "assets/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "assets/FileUtils.h"
#include "base/Log.h"
#include "director/Director.h"
#include "xml/SaxReader.h"

namespace eng {

// ---------------------------------------------------------------- textures

bool TextureCache::readPngSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != kSig[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    auto be32 = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

RefPtr<Texture> TextureCache::addImage(const std::string& name) {
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        if (!m_reportedMissing[name]) {
            m_reportedMissing[name] = true;
            Log::write("image: " + name + ": not found");
        }
        return nullptr;
    }
    if (auto it = m_byPath.find(path); it != m_byPath.end()) return it->second;
    int w = 0, h = 0;
    if (!readPngSize(path, w, h)) {
        if (!m_reportedMissing[name]) {
            m_reportedMissing[name] = true;
            Log::write("image: " + name + ": not a readable PNG (" + path + ")");
        }
        return nullptr;
    }
    auto tex = makeRef<Texture>(name, path, w, h);
    m_byPath[path] = tex;
    return tex;
}

RefPtr<Texture> TextureCache::getTextureForKey(const std::string& name) const {
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() { m_byPath.clear(); }

void TextureCache::removeUnusedTextures() {
    std::erase_if(m_byPath, [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

// ---------------------------------------------------------------- sheet frames

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture> tex, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize) {
    auto f = makeRef<SpriteFrame>();
    f->texture = std::move(tex);
    f->rect = rect;
    f->rotated = rotated;
    f->offset = offset;
    f->originalSize = originalSize == Size::ZERO ? rect.size : originalSize;
    return f;
}

namespace {

// A minimal property-list tree: dict, array, string-like scalars and booleans.
// A dict's entries are a struct of their own, declared ahead, because a std::pair of a
// type still being defined is not allowed (vectors of one are).
struct PlistEntry;
struct PlistValue {
    enum Kind { Dict, Array, String, Bool } kind = String;
    std::string text;
    bool boolean = false;
    std::vector<PlistEntry> dict;
    std::vector<PlistValue> array;

    const PlistValue* get(const std::string& key) const;
    std::string str(const std::string& key) const;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

const PlistValue* PlistValue::get(const std::string& key) const {
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

std::string PlistValue::str(const std::string& key) const {
    const PlistValue* v = get(key);
    return v ? v->text : std::string();
}

class PlistBuilder : public SaxDelegate {
public:
    PlistValue root;
    bool ok = true;

    void startElement(const std::string& name, const Attributes&) override {
        m_text.clear();
        if (name == "dict" || name == "array") {
            PlistValue v;
            v.kind = name == "dict" ? PlistValue::Dict : PlistValue::Array;
            m_stack.push_back(std::move(v));
            m_keys.push_back(m_pendingKey);
            m_pendingKey.clear();
        }
    }
    void textHandler(const std::string& text) override { m_text += text; }
    void endElement(const std::string& name) override {
        if (name == "key") {
            m_pendingKey = m_text;
        } else if (name == "dict" || name == "array") {
            PlistValue v = std::move(m_stack.back());
            m_stack.pop_back();
            std::string key = m_keys.back();
            m_keys.pop_back();
            place(std::move(v), key);
        } else if (name == "string" || name == "integer" || name == "real" || name == "date" || name == "data") {
            PlistValue v;
            v.text = m_text;
            place(std::move(v), m_pendingKey);
        } else if (name == "true" || name == "false") {
            PlistValue v;
            v.kind = PlistValue::Bool;
            v.boolean = name == "true";
            v.text = name;
            place(std::move(v), m_pendingKey);
        }
        m_text.clear();
    }

private:
    void place(PlistValue v, const std::string& key) {
        if (m_stack.empty()) {
            root = std::move(v);
            return;
        }
        PlistValue& top = m_stack.back();
        if (top.kind == PlistValue::Dict) {
            top.dict.push_back(PlistEntry{key, std::move(v)});
            m_pendingKey.clear();
        } else {
            top.array.push_back(std::move(v));
        }
    }
    std::vector<PlistValue> m_stack;
    std::vector<std::string> m_keys;
    std::string m_pendingKey, m_text;
};

// Parses "{a,b}" or "{{a,b},{c,d}}" into up to four numbers.
std::vector<float> numbersIn(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            out.push_back(std::strtof(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

std::string directoryOf(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (m_loadedSheets.count(plist)) return true;
    PlistBuilder builder;
    std::string error;
    if (!SaxReader::parseFile(plist, builder, &error)) {
        Log::write("sheet: " + plist + ": " + error);
        return false;
    }
    const PlistValue* frames = builder.root.get("frames");
    const PlistValue* meta = builder.root.get("metadata");
    if (!frames || frames->kind != PlistValue::Dict || !meta) {
        Log::write("sheet: " + plist + ": no frames or metadata");
        return false;
    }
    std::string texName = meta->str("textureFileName");
    if (texName.empty()) texName = meta->str("realTextureFileName");
    auto tex = Director::getInstance()->getTextureCache().addImage(directoryOf(plist) + texName);
    if (!tex) {
        Log::write("sheet: " + plist + ": texture " + texName + " not found");
        return false;
    }
    for (const auto& [name, fd] : frames->dict) {
        std::vector<float> r = numbersIn(fd.str("frame"));
        if (r.size() != 4) {
            Log::write("sheet: " + plist + ": frame " + name + " has no rectangle; skipped");
            continue;
        }
        const PlistValue* rot = fd.get("rotated");
        std::vector<float> off = numbersIn(fd.str("offset"));
        std::vector<float> src = numbersIn(fd.str("sourceSize"));
        auto f = SpriteFrame::create(tex, Rect(r[0], r[1], r[2], r[3]), rot && rot->boolean,
                                     off.size() == 2 ? Vec2(off[0], off[1]) : Vec2::ZERO,
                                     src.size() == 2 ? Size(src[0], src[1]) : Size(r[2], r[3]));
        f->name = name;
        m_frames[name] = f;
    }
    m_loadedSheets[plist] = true;
    return true;
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    frame->name = name;
    m_frames[name] = std::move(frame);
}

void SpriteFrameCache::removeAll() {
    m_frames.clear();
    m_loadedSheets.clear();
}

} // namespace eng
