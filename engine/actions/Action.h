/*
 * Defines actions that change a node at once or over time, and the containers that combine them.
 * An owner binds an action with startWithTarget(), calls step() each frame until isDone(), and
 * unbinds it with stop(). An object holds its own progress, so it can serve only one run at a
 * time, and clone() builds an unstarted copy from the same settings. Interval subclasses supply
 * update() and instant ones execute(), while the containers take over step() to share out the
 * frame's time.
 */
#pragma once
// Timed actions.
//
// Time model: an action advances by the frame's dt. An interval action is done when its
// elapsed time reaches its duration; a sequence hands the time left over in a frame to
// its next action, so a call-back after a 0.2 s move runs in the frame in which 0.2 s
// have passed. Instant actions (call-backs, show/hide) take no time.
#include <functional>
#include <string>
#include <vector>

#include "assets/Texture.h"
#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Node;

// Keeps only the target and the tag; how time is spent is left to subclasses. A null m_target
// means the action is not bound to a node.
class Action : public Ref {
public:
    // Actions start with this tag, so looking it up on a node matches the first action that was
    // never given a tag.
    static constexpr int INVALID_TAG = -1;
    virtual ~Action() = default;
    // Overrides have to reach this, directly or through their base, or m_target stays null and
    // update() has nothing to write to.
    virtual void startWithTarget(Node* target) { m_target = target; }
    // The action manager calls this after a normal finish as well as when an action is cut short,
    // so overrides must cope with both. Those that still need the node use it before calling this.
    virtual void stop() { m_target = nullptr; }
    // Advances by dt seconds; returns the seconds of dt left unused once the action is
    // done (0 while it runs).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual RefPtr<Action> clone() const = 0;
    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Node* m_target = nullptr; // non-owning; the action manager drops us before the node goes
    int m_tag = INVALID_TAG;
};

// Adds a duration known in advance, from which Sequence, Spawn and Repeat work out their own.
// Those containers accept only this kind as children.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }

protected:
    float m_duration = 0;
};

// An action over a duration: update(t) with t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;
    float getElapsed() const { return float(m_elapsed); }

protected:
    // A negative duration becomes 0, which makes the action finish on its first step.
    explicit ActionInterval(float duration) { m_duration = duration < 0 ? 0 : duration; }
    // Summed in double, so many small frame times add up with less rounding error than in float.
    double m_elapsed = 0;
    bool m_done = false;
};

// Does its work once, in the first step() after a start, then stays done until started again. Its
// duration stays 0, so it adds nothing to a sequence's length.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override { Action::startWithTarget(target); m_done = false; }
    float step(float dt) override;
    bool isDone() const override { return m_done; }
    virtual void execute() = 0;

protected:
    bool m_done = false;
};

// ---- instant

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void execute() override { if (m_fn) m_fn(); }
    // The clone gets its own copy of the function, but whatever the function captured by pointer
    // or reference is still shared.
    RefPtr<Action> clone() const override { return create(m_fn); }
private:
    std::function<void()> m_fn;
};

class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    void execute() override;
    RefPtr<Action> clone() const override { return create(m_fn); }
private:
    std::function<void(Node*)> m_fn;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create() { return makeRef<Show>(); }
    void execute() override;
    RefPtr<Action> clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create() { return makeRef<Hide>(); }
    void execute() override;
    RefPtr<Action> clone() const override { return create(); }
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 p);
    void execute() override;
    RefPtr<Action> clone() const override { return create(m_pos); }
private:
    Vec2 m_pos;
};

class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void execute() override;
    RefPtr<Action> clone() const override { return create(m_cleanup); }
private:
    bool m_cleanup = true;
};

// ---- interval

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_to); }
protected:
    using ActionInterval::ActionInterval;
    Vec2 m_from, m_to;
};

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_delta); }
protected:
    using ActionInterval::ActionInterval;
    // m_previous is the position this action last wrote; comparing it with the node's current
    // position shows what other code added, and m_start absorbs that.
    Vec2 m_start, m_delta, m_previous;
};

// Ends at the given scale whatever the node had before, unlike ScaleBy, which multiplies the
// starting scale: from 2, a factor of 1.5 ends at 3.
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_endX, m_endY); }
protected:
    using ActionInterval::ActionInterval;
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

class ScaleBy : public ActionInterval {
public:
    static RefPtr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_byX, m_byY); }
protected:
    using ActionInterval::ActionInterval;
    float m_startX = 1, m_startY = 1, m_byX = 1, m_byY = 1;
};

// Turns to an angle (degrees) the shortest way.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_dst); }
protected:
    using ActionInterval::ActionInterval;
    // m_dst keeps the angle as given, for clone(); m_start is reduced to within one turn, and
    // m_diff is the signed turn to make.
    float m_dst = 0, m_start = 0, m_diff = 0;
};

// Turns by the full signed amount with no shortest-way reduction, so 720 makes two whole turns.
// Rotation set by other code during the run is overwritten.
class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_delta); }
protected:
    using ActionInterval::ActionInterval;
    float m_delta = 0, m_start = 0;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_to); }
protected:
    using ActionInterval::ActionInterval;
    uint8_t m_from = 255, m_to = 255;
};

// Only a factory: create() returns a plain FadeTo towards 255, starting from whatever opacity the
// node has when the action starts.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 255); }
};
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 0); }
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_to.r, m_to.g, m_to.b); }
protected:
    using ActionInterval::ActionInterval;
    Color3B m_from, m_to;
};

// n visibility toggles spread over the duration; at the end (or when stopped) the node's
// visibility is what it was when the blink started.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override { return create(m_duration, m_times); }
protected:
    using ActionInterval::ActionInterval;
    int m_times = 1;
    bool m_originalVisible = true;
};

// Changes nothing on the node; in a sequence it holds back the next child until its time has
// passed.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}
    RefPtr<Action> clone() const override { return create(m_duration); }
protected:
    using ActionInterval::ActionInterval;
};

// Runs its children one after another. Its duration is the sum of theirs, but its end is decided
// by the children being done, not by its own m_elapsed, which step() does not advance.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Sequence> create(A... actions) {
        // Converts each argument to the common base, so different action types can be mixed; the
        // vector form then drops nulls.
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    RefPtr<Action> clone() const override;
protected:
    explicit Sequence(float d) : ActionInterval(d) {}
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    // Index of the child whose turn it is; it equals m_actions.size() once all have finished.
    size_t m_current = 0;
    bool m_started = false;
};

// Runs its children side by side and is done when the last of them is, giving back the time left
// after that one.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Spawn> create(A... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    RefPtr<Action> clone() const override;
protected:
    explicit Spawn(float d) : ActionInterval(d) {}
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

// Restarts one inner object instead of cloning it, so that object must not run elsewhere at the
// same time. A count of 0 finishes on the first step.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(FiniteTimeAction* inner, unsigned times);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    RefPtr<Action> clone() const override;
protected:
    explicit Repeat(float d) : ActionInterval(d) {}
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1, m_count = 0;
};

// Derives from Action, not FiniteTimeAction, as it has no duration; the containers therefore
// cannot take it as a child. It runs until it is stopped.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(FiniteTimeAction* inner);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RefPtr<Action> clone() const override;
protected:
    RefPtr<FiniteTimeAction> m_inner;
};

// Frames of an animation: image files or sheet frames, shown `delayPerUnit` seconds each.
class Animation : public Ref {
public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit, unsigned loops = 1);
    static RefPtr<Animation> create() { return makeRef<Animation>(); }
    // Adds an image file as a frame; false (and a log line) when the image is missing.
    bool addSpriteFrameWithFile(const std::string& file);
    void addSpriteFrame(SpriteFrame* frame);
    void setDelayPerUnit(float d) { m_delay = d; }
    float getDelayPerUnit() const { return m_delay; }
    void setLoops(unsigned n) { m_loops = n; }
    unsigned getLoops() const { return m_loops; }
    void setRestoreOriginalFrame(bool r) { m_restore = r; }
    bool getRestoreOriginalFrame() const { return m_restore; }
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return m_frames; }
    // Four frames of 0.1 s in 2 loops give 0.8 s; no frames, or 0 loops, give 0.
    float getDuration() const { return m_delay * float(m_frames.size()) * float(m_loops); }

private:
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delay = 0.1f;
    unsigned m_loops = 1;
    bool m_restore = false;
};

// Plays an Animation on a sprite; on any other node it just takes up its time. Clones share the
// Animation object, so a change to its frames shows in all of them.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override { return create(m_animation.get()); }
    Animation* getAnimation() const { return m_animation.get(); }
protected:
    using ActionInterval::ActionInterval;
    RefPtr<Animation> m_animation;
    // Null unless the animation asks for the old frame back and the sprite had a texture at the
    // start.
    RefPtr<SpriteFrame> m_original;
    // Index of the frame last set, or -1 before the first, so the sprite is touched only when the
    // frame changes.
    int m_shown = -1;
};

// Eases an inner interval action (time warps only; same duration).
class EaseInOut : public ActionInterval {
public:
    static RefPtr<EaseInOut> create(ActionInterval* inner, float rate);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;
protected:
    using ActionInterval::ActionInterval;
    RefPtr<ActionInterval> m_inner;
    // Exponent of the curve: 1 is linear, and larger values make the ends slower and the middle
    // faster.
    float m_rate = 2;
};

} // namespace eng
