/*
 * Builds one JSON document describing the running game at the moment of the call, by pulling from
 * the director, the settings store and the engine's singletons. makeSnapshot fills the top-level
 * keys in turn, and addNodes walks the scene tree recursively, appending to one flat array. Floats
 * are rounded or shortened on the way, so that two dumps can be compared as text. Missing pieces
 * stay visible as null or as empty containers, so the keys are the same with or without a scene or
 * a store.
 */
#include "Snapshot.h"

#include "assets/FileUtils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "services/DesktopInterfaceManager.h"
#include "LauncherSettings.h"
#include "game/SnapshotReport.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"
#include "storage/SettingsStore.h"
#include "ShortestDecimal.h"

namespace desktop {
namespace {

using nlohmann::json;

// A float setting as the shortest decimal that reads back as the same float (1234.9,
// not 1234.9000244140625).
double shortestDecimal(float v) { return std::strtod(shortestDecimalText(v).c_str(), nullptr); }

// Rounds to 1/1000 so dumps stay readable and stable across tiny float noise.
double tidy(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

// Appends the subtree in draw order, not parent first: children with negative z, then the node
// itself, then the rest. Paths are made of kind names alone, so siblings of one kind share a path
// and it can't serve as a unique key.
void addNodes(eng::Node* node, const std::string& parentPath, json& out) {
    const std::string path = parentPath.empty() ? node->kindName() : parentPath + "/" + node->kindName();
    auto kids = node->childrenInDrawOrder();
    auto emit = [&]() {
        // The box is in world space, and x and y below are its centre, not the node's own
        // position.
        const eng::Rect box = node->getWorldBoundingBox();
        json n;
        n["path"] = path;
        n["kind"] = node->kindName();
        n["tag"] = node->getTag();
        const std::string image = node->describeImage();
        n["image"] = image.empty() ? json(nullptr) : json(image);
        std::string text;
        // Null means the node has no text to describe; a described but empty text stays "".
        n["text"] = node->describeText(text) ? json(text) : json(nullptr);
        n["x"] = tidy(box.getMidX());
        n["y"] = tidy(box.getMidY());
        n["w"] = tidy(box.size.width);
        n["h"] = tidy(box.size.height);
        n["visible"] = node->isEffectivelyVisible();
        n["opacity"] = node->getOpacity();
        n["z"] = node->getLocalZOrder();
        n["scaleX"] = tidy(node->getScaleX());
        n["scaleY"] = tidy(node->getScaleY());
        n["rotation"] = tidy(node->getRotation());
        n["anchor"] = {tidy(node->getAnchorPoint().x), tidy(node->getAnchorPoint().y)};
        // Null for a node that isn't a sprite, which makes both flips false.
        const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        n["flipX"] = sprite && sprite->isFlippedX();
        n["flipY"] = sprite && sprite->isFlippedY();
        const eng::Color3B& c = node->getColor();
        n["color"] = {c.r, c.g, c.b};
        out.push_back(std::move(n));
    };
    // Relies on the children being sorted by z: the loop stops at the first one that isn't
    // negative, and the second loop carries on from the same i. With z of -2, -1, 0, 5 the node is
    // emitted between -1 and 0.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) addNodes(kids[i], path, out);
    emit();
    for (; i < kids.size(); ++i) addNodes(kids[i], path, out);
}

json argsOf(const DesktopInterfaceManager::Call& c) {
    json args = json::array();
    for (const auto& a : c.args) {
        if (std::holds_alternative<int>(a))
            args.push_back(std::get<int>(a));
        else
            args.push_back(std::get<std::string>(a));
    }
    return args;
}

} // namespace

// A null `store` is allowed and leaves "settings" and "launcher" as empty objects.
json makeSnapshot(long frame, const eng::SettingsStore* store) {
    json snap;
    snap["frame"] = frame;
    auto* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    snap["scene"] = scene ? json(scene->kindName()) : json(nullptr);
    snap["resources"] = eng::FileUtils::getInstance().searchRoots(); // searched in this order

    // The game's settings, and apart from them the launcher's own (window, volumes).
    json settings = json::object(), launcher = json::object();
    if (store) {
        for (const auto& e : store->entries()) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            json& into = e.key.rfind(kLauncherKeyPrefix, 0) == 0 ? launcher : settings;
            if (std::holds_alternative<bool>(e.value))
                into[e.key] = std::get<bool>(e.value);
            else if (std::holds_alternative<int32_t>(e.value))
                into[e.key] = std::get<int32_t>(e.value);
            else
                into[e.key] = shortestDecimal(std::get<float>(e.value));
        }
    }
    snap["settings"] = settings;
    snap["launcher"] = launcher;

    // The inner braces are pairs that start with a string, so nlohmann makes an object of each
    // request, not an array of arrays.
    json audio = json::array();
    for (const auto& r : eng::AudioEngine::getInstance().requests())
        audio.push_back({{"frame", r.frame}, {"kind", r.kind}, {"file", r.file}, {"loop", r.loop}});
    snap["audio"] = audio;
    snap["audioDropped"] = eng::AudioEngine::getInstance().requestsDropped();

    json platform = json::array();
    for (const auto& c : DesktopInterfaceManager::shared().calls())
        platform.push_back({{"frame", c.frame}, {"call", c.name}, {"args", argsOf(c)}});
    snap["platform"] = platform;
    snap["platformDropped"] = DesktopInterfaceManager::shared().callsDropped();

    // Must come before lines() is read, or what the flush writes would be absent from this dump.
    eng::Log::flushRepeats();
    snap["log"] = eng::Log::lines();

    json nodes = json::array();
    if (scene) addNodes(scene, "", nodes);
    snap["nodes"] = nodes;

    json game = json::object();
    // A false return drops whatever was put into `game` and writes null.
    if (scene && describeGameState(scene, game)) snap["game"] = game;
    else snap["game"] = nullptr;

    json bodies;
    if (scene && describeBodies(scene, bodies)) snap["bodies"] = bodies;
    else snap["bodies"] = nullptr;
    return snap;
}

} // namespace desktop
