/*
 * Drives the game frame by frame and owns what a frame works on: the running and pending scenes,
 * queued input, actions, timers, caches and focus. A scene change is only queued when asked for
 * and takes effect at the start of the next frame, before input is delivered. A fade is itself a
 * scene: it runs in place of the real one with input events disabled, swaps the outgoing scene for
 * the incoming one at half time, and hands over when the main loop sees it finish.
 */
#include "director/Director.h"

#include "audio/AudioEngine.h"
#include "director/Transition.h"
#include "render/Renderer.h"
#include "scene/Layer.h"
#include "storage/SettingsStore.h"

namespace eng {
namespace {
std::unique_ptr<Director>& instance() {
    static std::unique_ptr<Director> d;
    return d;
}
} // namespace

Director* Director::getInstance() {
    auto& d = instance();
    if (!d) d.reset(new Director());
    return d.get();
}

bool Director::hasInstance() { return instance() != nullptr; }

void Director::purge() {
    auto& d = instance();
    if (!d) return;
    // Torn down while getInstance() still answers with this director: a scene's clean-up
    // reaches its managers through it.
    d->releaseScenes();
    // The destructor releases the scenes again, which by now finds none. The first pass cannot be
    // left to it, because the holder is already empty while the destructor runs and getInstance()
    // would create a second director.
    d.reset();
}

Director::~Director() { releaseScenes(); }

void Director::releaseScenes() {
    // Scenes first (their nodes unregister from the managers below), then the rest.
    m_focus.clear();
    // Moved into locals so that the members are already null while the exit callbacks run. A
    // pending scene was never entered, so it is released without onExit or cleanup.
    RefPtr<Scene> running = std::move(m_runningScene);
    RefPtr<Scene> next = std::move(m_nextScene);
    if (running && running->isRunning()) running->onExit();
    if (running) running->cleanup();
    running.reset();
    next.reset();
    m_notification.reset();
    m_input.clear();
    m_events.removeAllEventListeners();
    m_actions.removeAllActions();
    m_scheduler.unscheduleAll();
    m_frames.removeAll();
    m_textures.removeAllTextures();
}

Size Director::getWinSize() const {
    return m_glView ? m_glView->getDesignResolutionSize() : Size(1024, 768);
}

void Director::prepare(Scene* scene) {
    if (!m_renderer || !scene) return;
    // For a fade only the incoming scene needs preparing.
    if (auto* t = dynamic_cast<TransitionFade*>(scene)) scene = t->inScene();
    if (scene) scene->prepareSubtree(*m_renderer);
    // What the scene loaded without showing it yet (images it shows later).
    for (Texture* texture : m_textures.loadedThisFrame()) m_renderer->prepareTexture(*texture);
    m_renderer->finishPreparing();
}

// The first scene is entered at once; with one already running, the call becomes a queued
// replacement.
void Director::runWithScene(Scene* scene) {
    assert(scene);
    if (!m_runningScene) {
        prepare(scene);
        setRunning(RefPtr<Scene>(scene));
    } else {
        replaceScene(scene);
    }
}

void Director::replaceScene(Scene* scene) {
    assert(scene);
    prepare(scene);
    // The running scene stays in place until the next frame, so it may call this from its own
    // callbacks. A second call before then overwrites the first.
    m_nextScene = scene;
}

// Answers with the scene the game is heading for: a pending one wins over the running one, and a
// fade stands for its incoming scene.
Scene* Director::getTargetScene() const {
    Scene* s = m_nextScene ? m_nextScene.get() : m_runningScene.get();
    if (auto* t = dynamic_cast<TransitionFade*>(s)) return t->inScene();
    return s;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionFade*>(m_runningScene.get()) != nullptr; }

void Director::setRunning(RefPtr<Scene> scene) {
    m_runningScene = scene;
    if (auto* t = dynamic_cast<TransitionFade*>(scene.get())) {
        // Stays disabled until the fade ends in mainLoop or is replaced in applyPendingScene. The
        // incoming scene's onEnterTransitionDidFinish waits for that end too.
        m_events.setEnabled(false);
        t->onEnter();
        return;
    }
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::applyPendingScene() {
    if (!m_nextScene) return;
    // Emptied before any callback runs, so a scene that calls replaceScene from onExit or onEnter
    // queues a change for the next frame instead of having it lost.
    RefPtr<Scene> next = std::move(m_nextScene);
    RefPtr<Scene> old = m_runningScene;
    if (auto* t = dynamic_cast<TransitionFade*>(next.get())) {
        // The transition owns the old scene until its half-way point.
        t->begin(old.get());
        m_runningScene.reset();
        setRunning(next);
        return;
    }
    if (old) {
        if (auto* ot = dynamic_cast<TransitionFade*>(old.get())) {
            // Replaced mid-fade: drop both sides.
            if (ot->outScene() && ot->outScene()->isRunning()) ot->outScene()->onExit();
            if (ot->inScene() && ot->inScene()->isRunning()) ot->inScene()->onExit();
            // The dropped fade never reaches its end in mainLoop, which would otherwise enable
            // events again.
            m_events.setEnabled(true);
        }
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    m_runningScene.reset();
    setRunning(next);
}

void Director::deliverInput() {
    // Handlers may queue more input (rare); those wait for the next frame.
    std::deque<InputEvent> batch;
    batch.swap(m_input);
    for (const auto& e : batch) {
        switch (e.type) {
        case InputEvent::Type::TouchDown:
            m_focus.pointerUsed();
            m_events.touchBegan(e.id, e.point);
            break;
        case InputEvent::Type::TouchMove: m_events.touchMoved(e.id, e.point); break;
        case InputEvent::Type::TouchUp: m_events.touchEnded(e.id, e.point); break;
        case InputEvent::Type::TouchCancel: m_events.touchCancelled(e.id, e.point); break;
        case InputEvent::Type::KeyDown:
            m_focus.keyUsed();
            // Listeners get the key first; focus navigation sees it only when none of them took
            // it.
            if (!m_events.keyPressed(e.key)) m_focus.onKey(e.key, true, focusRoots(), m_events);
            break;
        case InputEvent::Type::KeyUp:
            if (!m_events.keyReleased(e.key)) m_focus.onKey(e.key, false, focusRoots(), m_events);
            break;
        }
    }
}

std::vector<Node*> Director::focusRoots() const {
    // A fade has no menus to focus: it ends before input comes back.
    Node* scene = isInTransition() ? nullptr : m_runningScene.get();
    return {scene, m_notification.get()};
}

// Pausing holds back actions and timers only: scene changes, input, fades and focus go on. When
// not animating, the whole frame is skipped, its count included.
void Director::mainLoop(float dt) {
    if (!m_animating) return;
    ++m_totalFrames;
    m_textures.startFrame();
    applyPendingScene();
    deliverInput();
    if (!m_paused) {
        m_actions.update(dt);
        m_scheduler.update(dt);
    }
    if (auto* t = dynamic_cast<TransitionFade*>(m_runningScene.get())) {
        if (t->advance(dt)) {
            RefPtr<Scene> in = t->inScene();
            // Holds the fade alive after the running scene is switched, since its onExit and
            // cleanup are still to come. The switch goes first so that those callbacks already see
            // the incoming scene as running.
            RefPtr<Scene> keepTransition = m_runningScene;
            m_runningScene = in;
            keepTransition->onExit();
            keepTransition->cleanup();
            m_events.setEnabled(true);
            in->onEnterTransitionDidFinish();
        }
    }
    m_focus.update(focusRoots());
    if (SettingsStore* store = UserDefault::getInstance()) store->watch();
}

// Paints back to front: scene, debug drawing, notification node, then the focus mark on top.
void Director::drawScene(Renderer& renderer) {
    if (m_runningScene) m_runningScene->visit(renderer, AffineTransform::IDENTITY, 255);
    if (m_debugDraw && m_debugDrawer) m_debugDrawer(renderer);
    if (m_notification) m_notification->visit(renderer, AffineTransform::IDENTITY, 255);
    m_focus.draw(renderer);
}

void Director::setNotificationNode(Node* node) {
    // This node belongs to no scene, so it is entered here directly and stays through scene
    // changes.
    m_notification = node;
    if (m_notification) m_notification->onEnter();
}

void Director::pause() { m_paused = true; }
void Director::resume() { m_paused = false; }

// ---------------------------------------------------------------- fade

RefPtr<TransitionFade> TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return makeRef<TransitionFade>(duration, scene, color);
}

TransitionFade::TransitionFade(float duration, Scene* scene, const Color3B& color)
    : m_in(scene), m_duration(duration), m_fadeColor(color) {}

// `outgoing` is null when a fade is the first scene; the first half then shows just the colour
// building up.
void TransitionFade::begin(Scene* outgoing) { m_out = outgoing; }

bool TransitionFade::advance(float dt) {
    m_elapsed += dt;
    const float half = m_duration / 2;
    // The small tolerance lets frame times that sum to just under the half count as reaching it. A
    // step longer than the whole fade, or a zero duration, swaps and finishes in one call, so the
    // incoming scene is entered before true is returned.
    if (!m_swapped && m_elapsed + 1e-5f >= half) {
        m_swapped = true;
        if (m_out) {
            if (m_out->isRunning()) m_out->onExit();
            m_out->cleanup();
            m_out.reset();
        }
        if (m_in && !m_in->isRunning()) m_in->onEnter();
    }
    return m_elapsed + 1e-5f >= m_duration;
}

void TransitionFade::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    (void)opacity;
    // The colour rises to full at the half and falls again: with a duration of 1, both 0.25 and
    // 0.75 elapsed give 0.5, an alpha of 127. A zero duration skips the division.
    const float half = m_duration / 2;
    float dark;
    if (!m_swapped) {
        if (m_out) m_out->visit(renderer, toWorld, 255);
        dark = half > 0 ? m_elapsed / half : 1;
    } else {
        if (m_in) m_in->visit(renderer, toWorld, 255);
        dark = half > 0 ? 1 - (m_elapsed - half) / half : 0;
    }
    // Elapsed time can overshoot: 1.02 of 1 gives -0.04, which would not fit the unsigned alpha
    // below.
    dark = dark < 0 ? 0 : (dark > 1 ? 1 : dark);
    const Size win = Director::getInstance()->getWinSize();
    renderer.drawSolidRect(toWorld, Rect(0, 0, win.width, win.height),
                           Color4B(m_fadeColor, uint8_t(dark * 255)), BlendMode::Normal);
}

} // namespace eng
