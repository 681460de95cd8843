#pragma once
// The director: owns the running scene and the per-frame machinery.
//
// Every frame (mainLoop), in this order: apply a pending scene change, deliver queued
// input events, run all actions, run scheduled call-backs in the order they were
// scheduled, advance a fade transition, then the caller draws (drawScene).
// Pause stops actions and call-backs; drawing and input go on. Stopping the animation
// (the app in the background) makes mainLoop do nothing until it is started again.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "actions/ActionManager.h"
#include "assets/Texture.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "director/Scheduler.h"
#include "input/EventDispatcher.h"
#include "scene/FocusNavigator.h"

namespace eng {

class Scene;
class Renderer;
class Node;

// The drawing surface as the game sees it: a name (the window title), the design
// resolution (1024 x 768 for this game) and the frame size of the window, if any.
class GLView : public Ref {
public:
    enum class ResolutionPolicy { EXACT_FIT, SHOW_ALL, NO_BORDER };
    static RefPtr<GLView> create(const std::string& name) { return makeRef<GLView>(name); }
    explicit GLView(std::string name) : m_name(std::move(name)) {}
    const std::string& getViewName() const { return m_name; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
        m_design = Size(w, h);
        m_policy = p;
    }
    Size getDesignResolutionSize() const { return m_design; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    void setFrameSize(float w, float h) { m_frame = Size(w, h); }
    Size getFrameSize() const { return m_frame; }

private:
    std::string m_name;
    Size m_design{1024, 768};
    Size m_frame{1024, 768};
    ResolutionPolicy m_policy = ResolutionPolicy::EXACT_FIT;
};

struct InputEvent {
    enum class Type { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp } type;
    int id = 0;
    Vec2 point;
    KeyCode key = KeyCode::KEY_NONE;
};

// Fades the old scene to black in half the time, the new one out of black in the other.
class TransitionFade;

class Director {
public:
    static Director* getInstance();
    static bool hasInstance();
    // Drops every scene, listener, action, schedule and cache (tests; end of the run).
    static void purge();

    // --- surface ---
    GLView* getOpenGLView() const { return m_glView.get(); }
    void setOpenGLView(GLView* view) { m_glView = view; }
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }

    // --- scenes ---
    void runWithScene(Scene* scene);
    // Applied at the start of the next frame; the old scene is cleaned up then. A
    // TransitionFade runs its fade first.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // The scene that will be running once pending changes and transitions are done.
    Scene* getTargetScene() const;
    bool isInTransition() const;

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Asks the launcher to quit after this frame.
    void end() { m_quitRequested = true; }
    bool isQuitRequested() const { return m_quitRequested; }

    // The renderer that draws the scenes, or null (not owned: a drawing platform hands it
    // over and takes it back). A scene given to runWithScene or replaceScene is prepared
    // for it there and then (Node::prepareSubtree), with every image loaded since the
    // frame began (what building the scene loaded to show later), so that its images are
    // decoded while it is built and not in a frame that shows them.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }

    // --- the frame ---
    void queueInput(const InputEvent& e) {
        if (m_inputFilter && m_inputFilter(e)) return;
        if (m_inputObserver) m_inputObserver(e);
        m_input.push_back(e);
    }
    void mainLoop(float dt);
    void drawScene(Renderer& renderer);
    long getTotalFrames() const { return m_totalFrames; }
    // The launcher's frame number (counted from 0, also while in the background); what
    // records of audio and platform calls are stamped with.
    void setCurrentFrame(long frame) { m_currentFrame = frame; }
    long getCurrentFrame() const { return m_currentFrame; }
    // Sees every input event queued (the launcher records a run's input with it).
    void setInputObserver(std::function<void(const InputEvent&)> observer) { m_inputObserver = std::move(observer); }
    // Sees every input event before anything else; an event it returns true for is its
    // own and goes no further (neither to the observer nor to the scenes). The launcher's
    // options overlay takes the input this way while it is up.
    void setInputFilter(std::function<bool(const InputEvent&)> filter) { m_inputFilter = std::move(filter); }
    // A node drawn over every scene (debug overlay, dialogs); not part of any scene.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notification.get(); }

    // Physics debug overlay: the game registers a drawer (it knows its world); the
    // launcher toggles it (F3, --debug-draw). Drawn after the scene when enabled.
    void setDebugDrawer(std::function<void(Renderer&)> drawer) { m_debugDrawer = std::move(drawer); }
    void setDebugDrawEnabled(bool on) { m_debugDraw = on; }
    bool isDebugDrawEnabled() const { return m_debugDraw; }

    ActionManager& getActionManager() { return m_actions; }
    Scheduler& getScheduler() { return m_scheduler; }
    EventDispatcher& getEventDispatcher() { return m_events; }
    // Keyboard focus over the menus on screen; gets every key no listener stopped.
    FocusNavigator& getFocusNavigator() { return m_focus; }
    // The trees on screen for the focus, bottom first: the running scene, the overlay.
    std::vector<Node*> focusRoots() const;
    TextureCache& getTextureCache() { return m_textures; }
    SpriteFrameCache& getSpriteFrameCache() { return m_frames; }

    // Scenes first (their nodes stop actions, schedules and listeners in the managers
    // below), then the managers and caches; purge() and the end of the process alike.
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director() = default;
    void releaseScenes();
    void applyPendingScene();
    void deliverInput();
    void setRunning(RefPtr<Scene> scene);
    void prepare(Scene* scene);

    // Members go in reverse order: the managers and caches are declared before the scenes
    // and nodes that use them, so they outlive them.
    ActionManager m_actions;
    Scheduler m_scheduler;
    EventDispatcher m_events;
    TextureCache m_textures;
    SpriteFrameCache m_frames;
    FocusNavigator m_focus; // holds an item of a scene: cleared with the scenes
    RefPtr<GLView> m_glView;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    RefPtr<Node> m_notification;
    std::deque<InputEvent> m_input;
    double m_animationInterval = 1.0 / 60.0;
    long m_totalFrames = 0;
    long m_currentFrame = 0;
    std::function<void(const InputEvent&)> m_inputObserver;
    std::function<bool(const InputEvent&)> m_inputFilter;
    bool m_paused = false;
    bool m_animating = true;
    bool m_quitRequested = false;
    bool m_debugDraw = false;
    std::function<void(Renderer&)> m_debugDrawer;
    Renderer* m_renderer = nullptr;
};

} // namespace eng
