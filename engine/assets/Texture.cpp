/*
 * Resolves image names to shared textures whose size comes from the PNG header alone, and turns
 * property-list sheets into named frames on those textures. A sheet load runs the SAX reader into
 * a small tree, asks the director's texture cache for the sheet's image, then checks each frame
 * rectangle against that image before storing it. The cache owns textures through its by-path map;
 * the by-name map and the this-frame list hold plain pointers into it, so code that drops textures
 * from the owning map has to empty the other two as well.
 */
#include "assets/Texture.h"

#include <cmath>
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
    // The 24 bytes are the 8-byte signature, the first chunk's length and type, and the width and
    // height; a missing or shorter file fails here.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != kSig[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    // Widening each byte before the shift keeps a top byte of 0x80 or more from overflowing a
    // signed int. Bytes 00 00 02 80 give 640.
    auto be32 = [&](int o) {
        return (uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | uint32_t(h[o + 3]);
    };
    const uint32_t w = be32(16), hh = be32(20);
    // PNG allows up to 2^31 - 1 on a side.
    if (w == 0 || hh == 0 || w > 0x7fffffffu || hh > 0x7fffffffu) return false;
    // The outputs are written only on success, and the range check above makes the narrowing to
    // int lossless.
    width = int(w);
    height = int(hh);
    return true;
}

// Null means "not known yet", not "missing": the callers then go through the file lookup. A
// changed generation empties the whole map, because the same name may now lead to another file.
Texture* TextureCache::knownByName(const std::string& name) const {
    const uint64_t generation = FileUtils::getInstance().searchRootsGeneration();
    if (generation != m_byNameGeneration) {
        m_byName.clear();
        m_byNameGeneration = generation;
        return nullptr;
    }
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// Tries the cheapest answer first: the name, then the resolved path, then the file header.
// Failures are not cached, so a missing image is looked up again on every call; m_reportedMissing
// only silences the repeat. That flag is shared by all three failures, so a name is logged once
// whatever went wrong first.
RefPtr<Texture> TextureCache::addImage(const std::string& name) {
    if (Texture* known = knownByName(name)) return known;
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        if (!m_reportedMissing[name]) {
            m_reportedMissing[name] = true;
            const std::string line = "image: " + name + ": not found";
            if (FileUtils::getInstance().wasReportedMissing(name))
                Log::debug(line);
            else
                Log::write(line);
        }
        return nullptr;
    }
    if (auto it = m_byPath.find(path); it != m_byPath.end()) {
        // A second name for the same file shares the texture, which keeps the name it was first
        // loaded under.
        m_byName[name] = it->second.get();
        return it->second;
    }
    int w = 0, h = 0;
    if (!readPngSize(path, w, h)) {
        if (!m_reportedMissing[name]) {
            m_reportedMissing[name] = true;
            Log::write("image: " + name + ": not a readable PNG (" + path + ")");
        }
        return nullptr;
    }
    // Each side is tested on its own: 4096 x 4096 passes, 5000 x 10 does not.
    if (w > kMaxImageSide || h > kMaxImageSide) {
        if (!m_reportedMissing[name]) {
            m_reportedMissing[name] = true;
            Log::writef("image: %s: %d x %d is larger than the %d x %d an image may be; not loaded (%s)", name.c_str(),
                        w, h, kMaxImageSide, kMaxImageSide, path.c_str());
        }
        return nullptr;
    }
    auto tex = makeRef<Texture>(name, path, w, h);
    m_byPath[path] = tex;
    m_byName[name] = tex.get();
    // Only a fresh load gets here; a texture answered from either map is not listed again.
    m_loadedThisFrame.push_back(tex.get());
    return tex;
}

// Looks up without loading. An unresolved name gives an empty path, which addImage never stores as
// a key, so the result is null.
RefPtr<Texture> TextureCache::getTextureForKey(const std::string& name) const {
    if (Texture* known = knownByName(name)) return known;
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? nullptr : it->second;
}

// Textures still referenced elsewhere live on, but the cache forgets them: asking for the same
// image again makes a second Texture.
void TextureCache::removeAllTextures() {
    m_loadedThisFrame.clear();
    m_byName.clear();
    m_byPath.clear();
}

void TextureCache::removeUnusedTextures() {
    // The names are looked up again (through the file lookup's own memory) for what stays.
    m_byName.clear();
    // Must go too, since the erase below may free textures this list points at; survivors leave
    // the list as well.
    m_loadedThisFrame.clear();
    // A count of 1 is the map's own reference, so nobody else holds the texture.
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
    // A zero original size stands for an untrimmed frame: a 30 x 40 rect then gets 30 x 40 as its
    // original size.
    f->originalSize = originalSize == Size::ZERO ? rect.size : originalSize;
    return f;
}

namespace {

// A minimal property-list tree: dict, array, string-like scalars and booleans.
// A dict's entries are a struct of their own, declared ahead, because a std::pair of a
// type still being defined is not allowed (vectors of one are).
struct PlistEntry;
// The kind tells which member carries the value; a Bool fills both boolean and text.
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

// Scans in file order, so the first of two equal keys wins. The pointer leads into this tree and
// is good only while the tree stays unchanged.
const PlistValue* PlistValue::get(const std::string& key) const {
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

// A missing key and a value without text both give "", and callers treat the two alike.
std::string PlistValue::str(const std::string& key) const {
    const PlistValue* v = get(key);
    return v ? v->text : std::string();
}

// Builds the tree from SAX events. Open containers wait on m_stack, with the key each belongs
// under at the same position in m_keys; closing one moves it into its parent, or into root when
// none is left.
class PlistBuilder : public SaxDelegate {
public:
    // A sheet is a dict of frame dicts inside the root dict; nothing real comes close.
    static constexpr size_t kMaxDepth = 32;

    PlistValue root;
    bool ok = true;

    void startElement(const std::string& name, const Attributes&) override {
        m_text.clear();
        if (name == "dict" || name == "array") {
            // The tree is built and destroyed recursively: its depth must stay small
            // whatever the file says.
            if (m_stack.size() >= kMaxDepth) {
                stopParsing("nested deeper than " + std::to_string(kMaxDepth) + " levels");
                return;
            }
            PlistValue v;
            v.kind = name == "dict" ? PlistValue::Dict : PlistValue::Array;
            m_stack.push_back(std::move(v));
            // The container's key is set aside because keys inside it will overwrite m_pendingKey
            // before it closes.
            m_keys.push_back(m_pendingKey);
            m_pendingKey.clear();
        }
    }
    // Appending joins text that arrives in several pieces.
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
            // The key may be a reference to m_pendingKey itself, so it has to be copied into the
            // entry before the clear below.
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

// The numbers of "{a,b}" or "{{a,b},{c,d}}", in order; empty when the text holds more
// than `count` numbers or a number that is not finite. Every step moves on by at least
// one character, so no text can keep the scan in place.
std::vector<float> numbersIn(const std::string& s, size_t count) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            // For "{12,-5}" the brace is skipped, 12 is read up to the comma, the comma is skipped
            // and -5 is read.
            const float v = std::strtof(p, &end);
            if (end == p) { // a sign or a dot that starts no number
                ++p;
                continue;
            }
            if (!std::isfinite(v) || out.size() == count) return {};
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    // Fewer than count numbers come back as they are, so callers check the size.
    return out;
}

// A frame rectangle that lies inside its texture (turned frames occupy height x width).
bool insideTexture(const std::vector<float>& r, bool rotated, const Texture& tex) {
    if (r.size() != 4) return false;
    // A turned frame of width 30 and height 50 at x 100 reaches x 150, not 130.
    const float w = rotated ? r[3] : r[2];
    const float h = rotated ? r[2] : r[3];
    return r[0] >= 0.0f && r[1] >= 0.0f && w >= 0.0f && h >= 0.0f && r[0] + w <= float(tex.pixelsWide()) &&
           r[1] + h <= float(tex.pixelsHigh());
}

// Keeps the slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and a bare
// name gives "".
std::string directoryOf(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

} // namespace

// Only a successful load is remembered, so a failed sheet is parsed, and logged, again on the next
// call.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (m_loadedSheets.count(plist)) return true;
    PlistBuilder builder;
    std::string error;
    if (!SaxReader::parseFile(plist, builder, &error)) {
        Log::write("sheet: " + plist + ": " + error);
        return false;
    }
    // Both pointers lead into the builder's tree, which therefore has to outlive the frame loop.
    const PlistValue* frames = builder.root.get("frames");
    const PlistValue* meta = builder.root.get("metadata");
    if (!frames || frames->kind != PlistValue::Dict || !meta) {
        Log::write("sheet: " + plist + ": no frames or metadata");
        return false;
    }
    std::string texName = meta->str("textureFileName");
    if (texName.empty()) texName = meta->str("realTextureFileName");
    // The image name is taken relative to the sheet: "ui/a.plist" naming "a.png" asks for
    // "ui/a.png".
    auto tex = Director::getInstance()->getTextureCache().addImage(directoryOf(plist) + texName);
    if (!tex) {
        Log::write("sheet: " + plist + ": texture " + texName + " not found");
        return false;
    }
    // Broken frames are left out and reported together: one line per sheet, not per frame.
    std::vector<std::string> skipped;
    for (const auto& [name, fd] : frames->dict) {
        const PlistValue* rot = fd.get("rotated");
        // Only a true element sets boolean; a missing key or the string "true" leaves the frame
        // unrotated.
        const bool rotated = rot && rot->boolean;
        std::vector<float> r = numbersIn(fd.str("frame"), 4);
        if (!insideTexture(r, rotated, *tex)) {
            skipped.push_back(name);
            continue;
        }
        // A malformed offset or source size does not cost the frame: the offset becomes zero and
        // the size that of the rectangle.
        std::vector<float> off = numbersIn(fd.str("offset"), 2);
        std::vector<float> src = numbersIn(fd.str("sourceSize"), 2);
        auto f = SpriteFrame::create(tex, Rect(r[0], r[1], r[2], r[3]), rotated,
                                     off.size() == 2 ? Vec2(off[0], off[1]) : Vec2::ZERO,
                                     src.size() == 2 && src[0] >= 0.0f && src[1] >= 0.0f ? Size(src[0], src[1])
                                                                                        : Size(r[2], r[3]));
        f->name = name;
        // A frame of the same name from an earlier sheet is replaced here; whoever holds the old
        // one keeps it.
        m_frames[name] = f;
    }
    if (!skipped.empty()) {
        std::string names;
        // At most five names are listed: seven skipped frames show five names and then ", ...".
        for (size_t i = 0; i < skipped.size() && i < 5; ++i) names += (i ? ", " : "") + skipped[i];
        if (skipped.size() > 5) names += ", ...";
        Log::write("sheet: " + plist + ": " + std::to_string(skipped.size()) +
                   " frame(s) without a rectangle inside " + texName + " skipped: " + names);
    }
    // Set even when some frames were skipped, so their report is not repeated.
    m_loadedSheets[plist] = true;
    return true;
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

// The frame must not be null. It is renamed in place, so one frame added under two names carries
// the later one under both keys.
void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    frame->name = name;
    m_frames[name] = std::move(frame);
}

void SpriteFrameCache::removeAll() {
    m_frames.clear();
    // Cleared together with the frames; otherwise loading a sheet again would return true without
    // bringing its frames back.
    m_loadedSheets.clear();
}

} // namespace eng
