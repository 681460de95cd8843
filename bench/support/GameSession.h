#pragma once
// The real game in this process, as the launcher runs it (resources, a settings store in
// a scratch folder, the launch sequence, --level / --jungle), driven frame by frame by a
// benchmark. Drawing is off, or off-screen through SDL's opengl or software renderer.
#include <memory>
#include <optional>
#include <string>

#include "Backends.h"
#include "TempDir.h"

class GameLayer;
namespace eng {
class SdlPlatform;
class SettingsStore;
} // namespace eng

namespace bench {

enum class Drawing { None, Gl, Software };

struct SessionConfig {
    std::string resources; // searched before the game's own folder
    int cityLevel = 0;     // 0: stay on the main menu (unless jungle)
    bool jungle = false;
    Drawing drawing = Drawing::None;
    unsigned seed = 7;
};

class GameSession {
public:
    explicit GameSession(const SessionConfig& config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Empty when the session is ready; otherwise why it is not.
    const std::string& error() const { return m_error; }

    // One frame of the game (input, actions, schedules: the world step and the managers).
    void update();
    // Builds the jungle's game scene as the main menu's button does; it runs from the next
    // frame on.
    bool openJungle();
    // Draws the current frame off-screen and waits until its pixels are there.
    void draw();
    // The play layer of the running game scene, or null (menus, before the first frame).
    GameLayer* gameLayer() const;
    long frames() const { return m_frame; }
    std::string renderDriver() const;

private:
    test::TempDir m_data;
    std::unique_ptr<eng::SettingsStore> m_store;
    desktop::Backends m_backends;
    std::optional<desktop::EngineServices> m_services;
    eng::SdlPlatform* m_sdl = nullptr; // the platform, when it draws
    std::string m_error;
    long m_frame = 0;
};

} // namespace bench
