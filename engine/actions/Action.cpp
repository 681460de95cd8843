/*
 * Changes nodes over time and combines such changes into larger actions. A driver calls
 * startWithTarget(), then step() each frame until isDone(), then stop(). In plain interval actions
 * step() turns elapsed seconds into a fraction for update(), which writes to the node from values
 * captured at the start. The composites have their own step(), which passes time to their children
 * and reuses the seconds a child leaves over. Since stop() clears m_target, a composite tests it
 * after a child's step to notice that it was stopped from within.
 */
#include "actions/Action.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "director/Director.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace eng {
namespace {
// Frames of 1/60 s summed in floating point land a hair either side of a duration; treat
// anything within this of it as reached.
constexpr double kTimeEpsilon = 1e-5;
} // namespace

// ---------------------------------------------------------------- base kinds

void ActionInterval::startWithTarget(Node* target) {
    // Puts the clock back to zero, so the same object can run again; overrides call this first and
    // then set up their own starting state.
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

float ActionInterval::step(float dt) {
    if (m_done) return dt;
    m_elapsed += dt;
    // A duration of 0 ends here on the first step, so the division below never sees it. With a
    // duration of 0.2 s, 0.19 s elapsed and a dt of 0.03 s, elapsed becomes 0.22 and 0.02 s is
    // returned.
    if (m_elapsed + kTimeEpsilon >= m_duration) {
        m_done = true;
        // Subclasses get exactly 1 at the end, whatever the frame times were, so a move lands on
        // its end point and not beyond it.
        update(1.0f);
        // The tolerance can end the action a hair early, which would make the leftover negative;
        // it is then returned as 0.
        return float(std::max(0.0, m_elapsed - m_duration));
    }
    update(float(m_elapsed / m_duration));
    return 0.0f;
}

bool ActionInterval::isDone() const { return m_done; }

float ActionInstant::step(float dt) {
    if (m_done) return dt;
    // Set before execute(), so a call-back that starts this same action again leaves it not done;
    // setting the flag afterwards would overwrite that restart.
    m_done = true;
    execute();
    return dt;
}

// ---------------------------------------------------------------- instant

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    auto a = makeRef<CallFunc>();
    a->m_fn = std::move(fn);
    return a;
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    auto a = makeRef<CallFuncN>();
    a->m_fn = std::move(fn);
    return a;
}
void CallFuncN::execute() {
    if (m_fn) m_fn(m_target);
}

void Show::execute() {
    if (m_target) m_target->setVisible(true);
}
void Hide::execute() {
    if (m_target) m_target->setVisible(false);
}

RefPtr<Place> Place::create(Vec2 p) {
    auto a = makeRef<Place>();
    a->m_pos = p;
    return a;
}
void Place::execute() {
    if (m_target) m_target->setPosition(m_pos);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    auto a = makeRef<RemoveSelf>();
    a->m_cleanup = cleanup;
    return a;
}
void RemoveSelf::execute() {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

// ---------------------------------------------------------------- interval

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 to) {
    RefPtr<MoveTo> a(new MoveTo(duration));
    a->m_to = to;
    return a;
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read when the run starts, not in create(), so the move begins wherever the node is by then.
    m_from = target->getPosition();
}
void MoveTo::update(float t) {
    if (m_target) m_target->setPosition(m_from + (m_to - m_from) * t);
}

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    RefPtr<MoveBy> a(new MoveBy(duration));
    a->m_delta = delta;
    return a;
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}
void MoveBy::update(float t) {
    if (!m_target) return;
    // Moves made by others meanwhile are kept (relative move).
    Vec2 current = m_target->getPosition();
    // Shifts the base by what others moved the node since the last write here. With a delta of 100
    // from x 0, the node is at 50 at t 0.5; if other code puts it at 60, the base becomes 10 and t
    // 0.6 gives 70.
    m_start += current - m_previous;
    Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    // Must hold the value just written, or the next update would take this action's own step for
    // somebody else's move.
    m_previous = p;
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    RefPtr<ScaleTo> a(new ScaleTo(duration));
    a->m_endX = sx;
    a->m_endY = sy;
    return a;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (m_target) m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
    RefPtr<ScaleBy> a(new ScaleBy(duration));
    a->m_byX = sx;
    a->m_byY = sy;
    return a;
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (!m_target) return;
    const float ex = m_startX * m_byX, ey = m_startY * m_byY;
    m_target->setScale(m_startX + (ex - m_startX) * t, m_startY + (ey - m_startY) * t);
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    RefPtr<RotateTo> a(new RotateTo(duration));
    a->m_dst = degrees;
    return a;
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float start = target->getRotation();
    start = start > 0 ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    m_start = start;
    // The target may be given beyond a full turn (730 is 10): compare within one turn.
    m_diff = std::fmod(m_dst - start, 360.0f);
    // Brings the difference into -180 to 180. From 350 to 10 it is -340, which becomes 20, so the
    // node turns on to 370 instead of back through 340 degrees.
    if (m_diff > 180) m_diff -= 360;
    if (m_diff < -180) m_diff += 360;
}
void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_diff * t);
}

RefPtr<RotateBy> RotateBy::create(float duration, float deltaDegrees) {
    RefPtr<RotateBy> a(new RotateBy(duration));
    a->m_delta = deltaDegrees;
    return a;
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}
void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    RefPtr<FadeTo> a(new FadeTo(duration));
    a->m_to = opacity;
    return a;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(float t) {
    // The difference may be negative, so it is taken in float. From 255 to 0, t 0.5 gives 127.5,
    // which rounds to 128.
    if (m_target) m_target->setOpacity(uint8_t(std::lround(m_from + (float(m_to) - float(m_from)) * t)));
}

RefPtr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    RefPtr<TintTo> a(new TintTo(duration));
    a->m_to = Color3B(r, g, b);
    return a;
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}
void TintTo::update(float t) {
    if (!m_target) return;
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (float(b) - float(a)) * t)); };
    m_target->setColor(Color3B(mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b)));
}

RefPtr<Blink> Blink::create(float duration, int blinks) {
    RefPtr<Blink> a(new Blink(duration));
    // At least one, since update() divides by this count.
    a->m_times = std::max(1, blinks);
    return a;
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}
void Blink::update(float t) {
    if (!m_target) return;
    // Without this case the final state would come from the remainder below, which for 2 blinks is
    // 0 and would leave the node hidden.
    if (t >= 1.0f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    const float slice = 1.0f / float(m_times);
    const float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5, so t 0.1 hides the node and t 0.3 shows it.
    m_target->setVisible(m > slice / 2);
}
void Blink::stop() {
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }

// ---------------------------------------------------------------- composites

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    // Nulls are dropped here, so the code that walks the children can use each one without a test.
    actions.erase(std::remove(actions.begin(), actions.end(), RefPtr<FiniteTimeAction>()), actions.end());
    float total = 0;
    for (auto& a : actions) total += a->getDuration();
    RefPtr<Sequence> s(new Sequence(total));
    s->m_actions = std::move(actions);
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_started = false;
}

float Sequence::step(float dt) {
    if (m_done) return dt;
    float rest = dt;
    Node* target = m_target;
    // Runs as many children as the frame's time covers. With two moves of 0.1 s and a dt of 0.25
    // s, the first returns 0.15, the second 0.05, and the sequence ends with 0.05 left. An empty
    // sequence is done on its first step.
    while (m_current < m_actions.size()) {
        RefPtr<FiniteTimeAction> a = m_actions[m_current];
        if (!m_started) {
            a->startWithTarget(target);
            m_started = true;
        }
        rest = a->step(rest);
        if (!m_target) return 0; // stopped from inside the action (e.g. a call-back)
        if (!a->isDone()) return 0;
        ++m_current;
        m_started = false;
    }
    m_done = true;
    return rest;
}

bool Sequence::isDone() const { return m_done; }

void Sequence::stop() {
    // Only a child in progress is stopped; m_started is false while the next one waits for its
    // turn.
    if (m_current < m_actions.size() && m_started) m_actions[m_current]->stop();
    ActionInterval::stop();
}

RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (auto& a : m_actions) copies.push_back(refCast<FiniteTimeAction>(a->clone()));
    return create(std::move(copies));
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), RefPtr<FiniteTimeAction>()), actions.end());
    float longest = 0;
    for (auto& a : actions) longest = std::max(longest, a->getDuration());
    RefPtr<Spawn> s(new Spawn(longest));
    s->m_actions = std::move(actions);
    return s;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions) a->startWithTarget(target);
}

float Spawn::step(float dt) {
    if (m_done) return dt;
    float rest = dt;
    // Stays true when there are no children, so an empty spawn is done at once and returns the
    // whole dt.
    bool all = true;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        RefPtr<FiniteTimeAction> a = m_actions[i];
        float r = a->step(dt);
        if (!m_target) return 0;
        if (a->isDone()) {
            m_finished[i] = true;
            // The smallest leftover belongs to the child that ended last. With a dt of 0.1 and
            // children needing 0.03 and 0.08 more, they return 0.07 and 0.02, and 0.02 is passed
            // on.
            rest = std::min(rest, r);
        } else {
            all = false;
        }
    }
    if (!all) return 0;
    m_done = true;
    return rest;
}

bool Spawn::isDone() const { return m_done; }

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (auto& a : m_actions) copies.push_back(refCast<FiniteTimeAction>(a->clone()));
    return create(std::move(copies));
}

RefPtr<Repeat> Repeat::create(FiniteTimeAction* inner, unsigned times) {
    RefPtr<Repeat> r(new Repeat(inner ? inner->getDuration() * float(times) : 0));
    r->m_inner = inner;
    r->m_times = times;
    return r;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_count = 0;
    if (m_inner && m_times > 0) m_inner->startWithTarget(target);
}

float Repeat::step(float dt) {
    if (m_done) return dt;
    if (!m_inner || m_times == 0) {
        m_done = true;
        return dt;
    }
    float rest = dt;
    // Goes round as often as the frame's time allows. With an inner action of 0.1 s and a dt of
    // 0.25 s, two rounds end and the third gets the remaining 0.05 s.
    for (;;) {
        rest = m_inner->step(rest);
        if (!m_target) return 0;
        if (!m_inner->isDone()) return 0;
        if (++m_count >= m_times) {
            m_done = true;
            return rest;
        }
        m_inner->startWithTarget(m_target);
        // The next round is already started, so the next frame can carry on with it. An inner
        // action of zero duration does not wait here, so its rounds all run in one frame.
        if (rest <= 0 && m_inner->getDuration() > 0) return 0;
    }
}

bool Repeat::isDone() const { return m_done; }

void Repeat::stop() {
    if (m_inner && !m_done) m_inner->stop();
    ActionInterval::stop();
}

RefPtr<Action> Repeat::clone() const {
    return create(refCast<FiniteTimeAction>(m_inner->clone()).get(), m_times);
}

RefPtr<RepeatForever> RepeatForever::create(FiniteTimeAction* inner) {
    auto r = makeRef<RepeatForever>();
    r->m_inner = inner;
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

float RepeatForever::step(float dt) {
    if (!m_inner) return 0;
    float rest = m_inner->step(dt);
    // An inner action of no duration runs once a frame, never in a tight loop.
    while (m_target && m_inner->isDone()) {
        // Restarted before the test below, so the inner action is ready for the next frame even
        // when no time is left.
        m_inner->startWithTarget(m_target);
        if (rest <= 0 || m_inner->getDuration() <= 0) break;
        rest = m_inner->step(rest);
    }
    return 0;
}

void RepeatForever::stop() {
    if (m_inner) m_inner->stop();
    Action::stop();
}

RefPtr<Action> RepeatForever::clone() const { return create(refCast<FiniteTimeAction>(m_inner->clone()).get()); }

// ---------------------------------------------------------------- frame animation

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit, unsigned loops) {
    auto a = makeRef<Animation>();
    a->m_frames = std::move(frames);
    a->m_delay = delayPerUnit;
    a->m_loops = loops;
    return a;
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    auto tex = Director::getInstance()->getTextureCache().addImage(file);
    if (!tex) return false;
    auto frame = SpriteFrame::create(tex, Rect(0, 0, float(tex->pixelsWide()), float(tex->pixelsHigh())));
    frame->name = file;
    m_frames.push_back(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) m_frames.emplace_back(frame);
}

RefPtr<Animate> Animate::create(Animation* animation) {
    // The duration is fixed here, while update() reads the frame list afresh; frames added later
    // have to share the same time.
    RefPtr<Animate> a(new Animate(animation ? animation->getDuration() : 0));
    a->m_animation = animation;
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_shown = -1;
    m_original.reset();
    if (auto* s = dynamic_cast<Sprite*>(target); s && m_animation && m_animation->getRestoreOriginalFrame()) {
        if (s->getTexture())
            m_original = SpriteFrame::create(s->getTexture(), s->getTextureRect(), s->isTextureRectRotated(),
                                             Vec2::ZERO, s->getContentSize());
        if (m_original) m_original->name = s->imageName();
    }
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(m_target);
    if (!s || !m_animation || m_animation->frames().empty()) return;
    const auto& frames = m_animation->frames();
    const size_t perLoop = frames.size();
    // Counting at least one loop keeps total - 1 from wrapping round when the loop count is 0.
    const size_t total = perLoop * std::max(1u, m_animation->getLoops());
    // Four frames in 2 loops make 8 slots: t 0.625 gives slot 5, which is frame 1. At t 1 the
    // product is 8 and is held to 7, the last frame. The small addend keeps a product a hair under
    // a whole number from showing the previous frame.
    size_t index = std::min(total - 1, size_t(std::floor(double(t) * double(total) + 1e-6)));
    int shown = int(index % perLoop);
    if (shown != m_shown) {
        m_shown = shown;
        s->setSpriteFrame(frames[size_t(shown)].get());
    }
}

void Animate::stop() {
    // The old frame comes back only if the animation played to its end; when cut short, the sprite
    // keeps the frame it shows. This must precede the base stop(), which clears m_target.
    if (auto* s = dynamic_cast<Sprite*>(m_target); s && m_original && m_done) s->setSpriteFrame(m_original.get());
    ActionInterval::stop();
}

// ---------------------------------------------------------------- easing

RefPtr<EaseInOut> EaseInOut::create(ActionInterval* inner, float rate) {
    RefPtr<EaseInOut> e(new EaseInOut(inner ? inner->getDuration() : 0));
    e->m_inner = inner;
    e->m_rate = rate;
    return e;
}
void EaseInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}
void EaseInOut::update(float t) {
    if (!m_inner) return;
    float u = t * 2;
    // The first half speeds up and the second mirrors it. With a rate of 2, t 0.25 gives 0.125 and
    // t 0.75 gives 0.875.
    u = u < 1 ? 0.5f * std::pow(u, m_rate) : 1.0f - 0.5f * std::pow(2 - u, m_rate);
    // The inner action is driven through update() directly, so its own elapsed time and done flag
    // do not advance; this object keeps the time.
    m_inner->update(u);
}
void EaseInOut::stop() {
    if (m_inner) m_inner->stop();
    ActionInterval::stop();
}
RefPtr<Action> EaseInOut::clone() const {
    return create(refCast<ActionInterval>(m_inner->clone()).get(), m_rate);
}

} // namespace eng
