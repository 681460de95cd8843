/*
 * Keeps a tree of nodes, places them, runs their life cycle and draws them. Each parent holds its
 * children sorted by z and arrival number; insertion, lookup and drawing all depend on that order,
 * so neither key may change while a child is in the list. Transforms are worked out on request by
 * walking up the parents. Entering and leaving the running state resumes and pauses a node's
 * actions and schedules, while cleanup() removes them. The action manager, scheduler and event
 * dispatcher are reached through the director and know a node by its address, so a node has to
 * sign off from them before it dies.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "director/Director.h"
#include "director/Scheduler.h"
#include "input/EventDispatcher.h"
#include "render/Renderer.h"
#include "base/FloatMath.h"

namespace eng {
namespace {

// One counter serves all parents, so siblings get different numbers and drawsBefore() has no ties
// to settle.
unsigned g_nextOrderOfArrival = 1;

} // namespace

// The order children are kept and drawn in: by local z, then by order of arrival.
bool Node::drawsBefore(const Node* a, const Node* b) {
    if (a->m_localZ != b->m_localZ) return a->m_localZ < b->m_localZ;
    return a->m_orderOfArrival < b->m_orderOfArrival;
}

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

ActionManager& actions() { return Director::getInstance()->getActionManager(); }
Scheduler& scheduler() { return Director::getInstance()->getScheduler(); }

} // namespace

RefPtr<Node> Node::create() { return makeRef<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Children lose their back pointer; they may outlive us if someone else holds them.
    for (auto& c : m_children) c->m_parent = nullptr;
    // A node may outlive the director, so the managers are asked only while it exists. Signing off
    // matters because the callback made in scheduleUpdate() holds a bare this.
    if (Director::hasInstance()) {
        actions().removeAllActionsFromTarget(this);
        scheduler().unscheduleAllForTarget(this);
        Director::getInstance()->getEventDispatcher().removeEventListenersForTarget(this);
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZ : 0); }

// The shorter overloads keep the child's own z and tag. They test for null only to get it as far
// as the check in the full overload.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->m_tag : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild: null child");
    assert(child->m_parent == nullptr && "addChild: child already has a parent");
    // Repeats the asserts for builds without them: a null child or one that already has a parent
    // is ignored.
    if (!child || child->m_parent) return;
    child->m_tag = tag;
    insertChild(child, localZOrder);
    // Comes after the insertion, so onEnter() finds the parent set. Under a parent that is not
    // running the child waits for the parent's own onEnter().
    if (m_running) child->onEnter();
}

// Shared by addChild() and reorderChild(); the child must not be in the list when it is called,
// and no life cycle method runs here.
void Node::insertChild(Node* child, int z) {
    child->m_localZ = z;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    child->m_parent = this;
    // The fresh arrival number puts the child behind siblings of equal z: with z values 0, 0, 1 in
    // the list, a new child at z 0 goes to index 2.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), child, drawsBefore);
    m_children.insert(pos, RefPtr<Node>(child));
    childChanged();
    if (m_parent) m_parent->childChanged();
}

size_t Node::indexOfChild(const Node* child) const {
    if (!child || child->m_parent != this) return m_children.size();
    // A binary search by the sort key. The linear search further down finds the child even if the
    // order was broken and asserts are off.
    auto it = std::lower_bound(m_children.begin(), m_children.end(), child,
                               [](const RefPtr<Node>& o, const Node* c) { return drawsBefore(o.get(), c); });
    if (it != m_children.end() && it->get() == child) return size_t(it - m_children.begin());
    assert(false && "children out of their draw order");
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return i;
    return m_children.size();
}

void Node::detachChild(size_t index, bool doCleanup) {
    RefPtr<Node> keep = m_children[index]; // keep alive until we are done with it
    m_children.erase(m_children.begin() + static_cast<long>(index));
    childChanged();
    if (m_parent) m_parent->childChanged();
    // The child is out of the list by now but keeps its parent pointer until onExit() and
    // cleanup() are done, so their overrides can still reach the parent.
    if (keep->m_running) keep->onExit();
    if (doCleanup) keep->cleanup();
    keep->m_parent = nullptr;
}

void Node::removeChild(Node* child, bool doCleanup) {
    const size_t i = indexOfChild(child);
    if (i < m_children.size()) detachChild(i, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    // Detach from the back one at a time: an onExit may touch the list.
    while (!m_children.empty()) detachChild(m_children.size() - 1, doCleanup);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    // This may destroy the node if the parent held the last reference, so nothing may use its
    // members afterwards.
    if (m_parent) m_parent->removeChild(this, doCleanup);
}

// Moves a child without onExit() or onEnter(), so its actions run on. It gets a new arrival number
// even when z is unchanged, which brings it in front of its siblings of that z. The extra
// reference keeps it alive between erase and insert.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    RefPtr<Node> keep(child);
    const size_t i = indexOfChild(child);
    if (i == m_children.size()) return;
    m_children.erase(m_children.begin() + static_cast<long>(i));
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int z) {
    // A child in a list has to be moved, not just renumbered, or the binary search would miss it.
    // Without a parent the value is simply stored for a later addChild().
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_localZ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : m_children)
        if (c->m_tag == tag) return c.get();
    return nullptr;
}

// A node counts as its own ancestor here, and null has none.
bool Node::isAncestorOf(const Node* other) const {
    for (const Node* n = other; n; n = n->m_parent)
        if (n == this) return true;
    return false;
}

// A snapshot of bare pointers, valid only as long as the children stay alive.
std::vector<Node*> Node::childrenInDrawOrder() const {
    // m_children is already sorted by (z, arrival); z < 0 come first by that order.
    std::vector<Node*> out;
    out.reserve(m_children.size());
    for (const auto& c : m_children) out.push_back(c.get());
    return out;
}

// ---------------------------------------------------------------- geometry

AffineTransform Node::nodeToParentTransform() const {
    // Most nodes are not turned: no trigonometry for them.
    float cs = 1, sn = 0;
    if (m_rotation != 0) {
        const float rad = m_rotation * kDegToRad;
        cs = fmath::cos(rad);
        sn = fmath::sin(rad);
    }
    // Clockwise rotation with y up: (x, y) -> (x cos + y sin, -x sin + y cos).
    AffineTransform t;
    // At 90 degrees and scale 1, cs is 0 and sn is 1, so (1, 0) maps to (0, -1): right turns to
    // down, which is clockwise.
    t.a = cs * m_scaleX;
    t.b = -sn * m_scaleX;
    t.c = sn * m_scaleY;
    t.d = cs * m_scaleY;
    const Vec2 anchorPts(m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height);
    Vec2 origin = m_position;
    if (m_ignoreAnchorForPosition) origin += anchorPts; // bottom-left corner at position
    // The translation is chosen so that the anchor point lands on origin. Size 100 x 50, anchor
    // (0.5, 0.5), position (200, 100) and scale 2 give tx = 200 - 2 * 50 = 100 and ty = 100 - 2 *
    // 25 = 50.
    t.tx = origin.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = origin.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

AffineTransform Node::contentToParentTransform() const {
    if (m_viewOffset.x == 0 && m_viewOffset.y == 0) return nodeToParentTransform();
    // The shift is applied before scale and rotation, hence in the node's own units: an offset of
    // 10 at scale 2 moves the content by 20 in the parent.
    return nodeToParentTransform() * AffineTransform::translation(-m_viewOffset.x, -m_viewOffset.y);
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Ancestors contribute their view offsets, but the node's own is left out, as it moves the
    // content and not the node's frame. contentToWorldTransform() includes it.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->contentToParentTransform() * t;
    return t;
}

AffineTransform Node::contentToWorldTransform() const {
    AffineTransform t = contentToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->contentToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return contentToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return contentToWorldTransform().apply(nodePoint); }

static Rect boundsOf(const AffineTransform& t, const Size& s) {
    // All four corners are needed, since a rotation can make any of them the outermost.
    const Vec2 p[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
    return boundingBox(p, 4);
}

Rect Node::getBoundingBox() const { return boundsOf(nodeToParentTransform(), m_contentSize); }

Rect Node::getWorldBoundingBox() const { return boundsOf(nodeToWorldTransform(), m_contentSize); }

Rect Node::getVisibleContentRect() const {
    const AffineTransform toWorld = contentToWorldTransform();
    // A zero determinant means there is no inverse, as when this node or an ancestor has a zero
    // scale.
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return Rect();
    return boundsOf(toWorld.inverse(), Director::getInstance()->getWinSize());
}

bool Node::isEffectivelyVisible() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible) return false;
    return true;
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    // Set before the children are visited, so a child added by one of their onEnter() calls is
    // entered by addChild() at once. The m_running test in the loop then keeps a child from
    // entering twice.
    m_running = true;
    resume();
    // Copy: an onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        if (c->m_parent == this && !c->m_running) c->onEnter();
}

// Actions and schedules are only paused, so a node removed without clean-up picks them up again
// when it next enters.
void Node::onExit() {
    pause();
    m_running = false;
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        if (c->m_running) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director::hasInstance()) Director::getInstance()->getEventDispatcher().removeEventListenersForTarget(this);
    // The copy holds references, so the children stay alive while their cleanup() runs, even if an
    // override changes the list.
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids) c->cleanup();
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    assert(action);
    if (!action) return nullptr;
    // Given to a node that is not running, the action is added paused, and resume() in onEnter()
    // sets it going.
    actions().addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------- scheduling

void Node::scheduleUpdate() {
    // Makes a second call harmless. The flag has to follow the scheduler's "__update" entry, or a
    // later scheduleUpdate() would return here with nothing scheduled; unschedule() and
    // unscheduleAllCallbacks() reset it for that reason.
    if (m_updateScheduled) return;
    m_updateScheduled = true;
    scheduler().schedule([this](float dt) { update(dt); }, this, 0.0f, -1, 0.0f, !m_running, "__update");
}

void Node::unscheduleUpdate() {
    if (!m_updateScheduled) return;
    m_updateScheduled = false;
    scheduler().unschedule("__update", this);
}

void Node::schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                    const std::string& key) {
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !m_running, key);
}

void Node::unschedule(const std::string& key) {
    if (key == "__update") m_updateScheduled = false;
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    m_updateScheduled = false;
    scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

// Affects this node alone: its children go on, and m_running stays as it was.
void Node::pause() {
    actions().pauseTarget(this);
    scheduler().pauseTarget(this);
}

void Node::resume() {
    actions().resumeTarget(this);
    scheduler().resumeTarget(this);
}

// ---------------------------------------------------------------- drawing

void Node::childrenToVisit(std::vector<RefPtr<Node>>& out) { out.assign(m_children.begin(), m_children.end()); }

void Node::prepareSubtree(Renderer& renderer) {
    prepareForDrawing(renderer);
    // Walks the list in place, without a copy, so prepareForDrawing() must not add or remove
    // children.
    for (const auto& c : m_children) c->prepareSubtree(renderer);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!m_visible) return;
    const AffineTransform content = parentToWorld * contentToParentTransform();
    // Opacities multiply on a scale of 255: 128 under 128 gives 128 * 128 / 255 = 64.
    const uint8_t opacity = static_cast<uint8_t>(m_opacity * parentOpacity / 255);
    // A node that does not cascade hands down 255, so its children ignore its opacity and that of
    // the nodes above it.
    const uint8_t childOpacity = cascadesOpacity() ? opacity : 255;
    // Hold references: drawing never mutates the tree, but be safe against it.
    std::vector<RefPtr<Node>> kids;
    childrenToVisit(kids);
    // The clip is passed on untransformed, as it is already in design surface coordinates. Drawing
    // must not switch this node's clip on or off, or push and pop would no longer pair up.
    if (m_clipped) renderer.pushClip(m_clip);
    size_t i = 0;
    // Sorting puts negative z first, so one index serves both loops: this one stops at the first
    // child with z 0 or more, and the second goes on from there after the node's own drawing.
    for (; i < kids.size() && kids[i]->m_localZ < 0; ++i) kids[i]->visit(renderer, content, childOpacity);
    draw(renderer, content, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, content, childOpacity);
    if (m_clipped) renderer.popClip();
}

} // namespace eng
