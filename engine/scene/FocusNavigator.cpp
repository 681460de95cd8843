/*
 * Moves a keyboard focus over the menu items of the node trees it is handed and turns the tap keys
 * into touches. Of the trees only the focused item is remembered between calls: onKey() and
 * update() gather the candidates afresh and check the focus against them, so an item that was
 * hidden or disabled meanwhile loses it. onKey() reads m_wasShown, which keyUsed() sets, so
 * keyUsed() has to run first for the same key. A held tap lives in m_pressing and m_pressedAt,
 * apart from the focus, which may move before the release.
 */
#include "scene/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/Renderer.h"
#include "scene/Menu.h"

namespace eng {
namespace {

constexpr Rect kScreen{0, 0, 1024, 768}; // the design surface
constexpr float kRingGap = 6;            // points between an item's edge and the ring
constexpr float kRingWidth = 5;
constexpr Color4B kRingColour{255, 226, 60, 255};
constexpr Color4B kRingShadow{20, 16, 40, 200};

Vec2 centreOf(const Node& item) {
    const Size s = item.getContentSize();
    return item.convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// The nearest menu above an item, or null when it sits in a container of its own.
const Menu* menuOf(const Node& item) {
    for (const Node* n = item.getParent(); n; n = n->getParent())
        if (auto* menu = dynamic_cast<const Menu*>(n)) return menu;
    return nullptr;
}

// Tests the centre alone, because that is the point a tap touches: an item half off the screen
// still counts while its middle is on it.
bool onScreenOrRevealable(const Node& item) {
    const Vec2 c = centreOf(item);
    if (kScreen.containsPoint(c)) return true;
    for (const Node* n = item.getParent(); n; n = n->getParent())
        if (n->canRevealItem(&item)) return true;
    return false;
}

bool focusable(const MenuItem& item) {
    if (!item.isEnabled() || !item.hasCallback() || item.getOpacity() == 0 || !item.isRunning() ||
        !item.isEffectivelyVisible())
        return false;
    if (const Menu* menu = menuOf(item); menu && !menu->isEnabled()) return false;
    return onScreenOrRevealable(item);
}

// Returning at a hidden node prunes its whole subtree, so a modal node that is hidden, or lies
// under a hidden one, has no effect.
void collect(Node* node, std::vector<MenuItem*>& items, Node*& modal) {
    if (!node->isVisible()) return;
    if (node->isFocusModal()) modal = node; // later in draw order: on top
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        if (focusable(*item)) items.push_back(item);
        return; // an item's images are no items
    }
    for (Node* child : node->childrenInDrawOrder()) collect(child, items, modal);
}

// A band from a to b, `width` thick, centred on the segment.
void drawBand(Renderer& renderer, Vec2 a, Vec2 b, float width, const Color4B& colour) {
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0) return;
    const float cs = d.x / length, sn = d.y / length;
    // The x axis runs along the segment, the y axis across it, with the origin at a. The rectangle
    // reaches half a width past both ends, so that two bands meeting at a corner fill it: length
    // 100 and width 5 give x from -2.5 to 102.5.
    const AffineTransform toWorld{cs, sn, -sn, cs, a.x, a.y};
    renderer.drawSolidRect(toWorld, Rect(-width / 2, -width / 2, length + width, width), colour, BlendMode::Normal);
}

} // namespace

FocusNavigator::FocusNavigator() = default;
FocusNavigator::~FocusNavigator() = default;

std::vector<MenuItem*> FocusNavigator::candidates(const std::vector<Node*>& roots) {
    std::vector<MenuItem*> items;
    Node* modal = nullptr;
    for (Node* root : roots)
        if (root) collect(root, items, modal);
    // Filtering waits until the roots are walked, because a modal node in a later root also shuts
    // out items gathered from earlier ones.
    if (modal)
        std::erase_if(items, [modal](MenuItem* item) { return !modal->isAncestorOf(item); });
    return items;
}

MenuItem* FocusNavigator::preferred(const std::vector<MenuItem*>& items) const {
    // Backwards through draw order: among several preferred items the one drawn last wins.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->isFocusPreferred()) return *it;
    return nullptr;
}

MenuItem* FocusNavigator::nearest(const std::vector<MenuItem*>& items, Vec2 direction) const {
    const Vec2 from = centreOf(*m_focused);
    MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (MenuItem* item : items) {
        if (item == m_focused.get()) continue;
        const Vec2 d = centreOf(*item) - from;
        // With a unit direction, along is the distance that way and across the distance to the
        // side. Going right, an item at (100, 40) scores 100 + 2 * 40 = 180 and loses to one
        // straight ahead at 150; one at (100, 250) is skipped, as 250 > 200.
        const float along = d.x * direction.x + d.y * direction.y;
        const float across = std::fabs(d.x * direction.y - d.y * direction.x);
        if (along < 1 || across > 2 * along) continue; // not that way (about 63° either side)
        const float score = along + 2 * across; // straight ahead before far aside
        if (score < bestScore) {
            bestScore = score;
            best = item;
        }
    }
    return best;
}

void FocusNavigator::focus(MenuItem* item) {
    m_focused = item;
    if (!item) return;
    for (Node* n = item->getParent(); n; n = n->getParent()) {
        if (n->canRevealItem(item)) {
            n->revealItem(item);
            break;
        }
    }
}

void FocusNavigator::onKey(KeyCode key, bool pressed, const std::vector<Node*>& roots, EventDispatcher& events) {
    const bool tapKey = key == KeyCode::KEY_ENTER || key == KeyCode::KEY_SPACE;
    // Handled before the candidates are gathered, so the touch is ended even when its item has
    // gone or the focus has moved since the press.
    if (tapKey && !pressed) {
        if (!m_pressing) return;
        m_pressing = false;
        events.touchEnded(kTouchId, m_pressedAt);
        return;
    }
    Vec2 direction;
    switch (key) {
    case KeyCode::KEY_LEFT_ARROW: direction = Vec2(-1, 0); break;
    case KeyCode::KEY_RIGHT_ARROW: direction = Vec2(1, 0); break;
    case KeyCode::KEY_UP_ARROW: direction = Vec2(0, 1); break;
    case KeyCode::KEY_DOWN_ARROW: direction = Vec2(0, -1); break;
    case KeyCode::KEY_TAB:
    case KeyCode::KEY_ENTER:
    case KeyCode::KEY_SPACE: break;
    default: return;
    }
    if (!pressed) return;
    const std::vector<MenuItem*> items = candidates(roots);
    if (items.empty()) {
        m_focused.reset();
        return;
    }
    const bool current = m_focused && std::find(items.begin(), items.end(), m_focused.get()) != items.end();
    if (!current || !m_wasShown) {
        // The first key only shows where the focus is.
        focus(current ? m_focused.get() : preferred(items) ? preferred(items) : items.front());
        return;
    }
    // Past this point m_focused is known to be in items; the dereference below, the Tab search and
    // nearest() rely on it.
    if (tapKey) {
        // A second press while a touch is held ends the old one first, so kTouchId does not begin
        // twice without an end between.
        if (m_pressing) events.touchEnded(kTouchId, m_pressedAt);
        m_pressing = true;
        m_pressedAt = centreOf(*m_focused);
        events.touchBegan(kTouchId, m_pressedAt);
        return;
    }
    if (key == KeyCode::KEY_TAB) {
        auto it = std::find(items.begin(), items.end(), m_focused.get());
        // Tab wraps from the last item to the first; a lone item gets the focus again.
        focus(++it == items.end() ? items.front() : *it);
        return;
    }
    if (MenuItem* next = nearest(items, direction)) focus(next);
}

void FocusNavigator::update(const std::vector<Node*>& roots) {
    if (!m_focused && !m_shown) return;
    const std::vector<MenuItem*> items = candidates(roots);
    if (m_focused && std::find(items.begin(), items.end(), m_focused.get()) == items.end()) m_focused.reset();
    // With no preferred item this passes null, and the ring stays away until a key picks an item.
    if (m_shown && !m_focused) focus(preferred(items));
}

void FocusNavigator::draw(Renderer& renderer) const {
    if (!isShown()) return;
    const Size s = m_focused->getContentSize();
    const AffineTransform toWorld = m_focused->nodeToWorldTransform();
    // The ring keeps a fixed gap in points whatever the item's scale.
    const Vec2 x = toWorld.apply(Vec2(1, 0)) - toWorld.apply(Vec2(0, 0));
    const Vec2 y = toWorld.apply(Vec2(0, 1)) - toWorld.apply(Vec2(0, 0));
    // The gap is turned into the item's own units: at scale 0.5 it is 6 / 0.5 = 12, which toWorld
    // shrinks back to 6. The lower bound avoids dividing by zero for an item squashed flat.
    const float gx = kRingGap / std::max(1e-3f, std::sqrt(x.x * x.x + x.y * x.y));
    const float gy = kRingGap / std::max(1e-3f, std::sqrt(y.x * y.x + y.y * y.y));
    const Vec2 corners[4] = {toWorld.apply(Vec2(-gx, -gy)), toWorld.apply(Vec2(s.width + gx, -gy)),
                             toWorld.apply(Vec2(s.width + gx, s.height + gy)), toWorld.apply(Vec2(-gx, s.height + gy))};
    // The ring is cut where its item is: inside every clip above it (a paged grid's board),
    // so a tile sliding off the board does not leave its ring outside.
    std::vector<const Node*> clips;
    for (const Node* n = m_focused.get(); n; n = n->getParent())
        if (n->isClipped()) clips.push_back(n);
    // Collected from the item upwards, pushed from the outermost down, the same nesting as in
    // Node::visit().
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) renderer.pushClip((*it)->getClipRect());
    // The shadow goes first and is 4 wider, so 2 points of it show on either side of the coloured
    // band.
    for (const auto& [width, colour] : {std::pair{kRingWidth + 4, kRingShadow}, std::pair{kRingWidth, kRingColour}})
        for (int i = 0; i < 4; ++i) drawBand(renderer, corners[i], corners[(i + 1) % 4], width, colour);
    for (size_t i = 0; i < clips.size(); ++i) renderer.popClip();
}

// m_shown is left as it is, so a ring in use can come back on the next screen's preferred item in
// update().
void FocusNavigator::clear() {
    m_focused.reset();
    m_pressing = false;
}

} // namespace eng
