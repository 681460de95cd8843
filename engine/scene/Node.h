#pragma once
// The node tree.
//
// A node maps a local point p to its parent as position + R·S·(p − anchor·size)
// (R turns clockwise by `rotation` degrees, S scales). Layers, scenes and menus set
// ignoreAnchorPointForPosition: their bottom-left corner sits at `position` and they scale
// and turn about their anchor (the middle). A node's view offset shifts its content (its
// own drawing and its children) by minus the offset, in the node's own units.
//
// Ownership: a parent holds a RefPtr to each child; `parent()` is a back pointer.
// Children are kept sorted by (local z, order of adding). Removing a child with clean-up
// stops its actions and schedules. Removing nodes from inside callbacks is safe: the
// tree is never iterated by reference while callbacks run.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "scene/ChildList.h"

namespace eng {

class Action;
class Renderer;
class Sprite;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    Node* getChildByTag(int tag) const;
    const ChildList<Node>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    bool isAncestorOf(const Node* other) const;

    // --- geometry ---
    virtual void setPosition(const Vec2& p) {
        m_position = p;
        geometryChanged();
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& a) {
        m_anchor = a;
        geometryChanged();
    }
    const Vec2& getAnchorPoint() const { return m_anchor; }
    virtual void setContentSize(const Size& s) {
        m_contentSize = s;
        geometryChanged();
    }
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
        geometryChanged();
    }
    void setScaleX(float s) { setScale(s, m_scaleY); }
    void setScaleY(float s) { setScale(m_scaleX, s); }
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, positive turns clockwise on screen.
    void setRotation(float degrees) {
        m_rotation = degrees;
        geometryChanged();
    }
    float getRotation() const { return m_rotation; }
    void ignoreAnchorPointForPosition(bool ignore) {
        m_ignoreAnchorForPosition = ignore;
        geometryChanged();
    }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorForPosition; }
    // View offset ("camera eye"), in this node's own units.
    void setViewOffset(const Vec2& eye) {
        m_viewOffset = eye;
        geometryChanged();
    }
    // Changes whenever anything that places this node or its drawing in its parent does
    // (position, anchor, size, scale, rotation, view offset; a sprite's rectangle): what a
    // parent remembers of a child's bounds is good while this stays the same.
    uint32_t geometryVersion() const { return m_geometryVersion; }
    const Vec2& getViewOffset() const { return m_viewOffset; }

    AffineTransform nodeToParentTransform() const;
    // Transform applied to this node's content (own drawing and children).
    AffineTransform contentToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform contentToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Bounding box in the parent's coordinates.
    Rect getBoundingBox() const;
    // Bounding box on the design surface.
    Rect getWorldBoundingBox() const;
    // What a frame can show of this node's content: the bounding box of the design
    // surface mapped into the content's coordinates (empty when the content is squashed
    // to nothing by a zero scale). Whether the content is shown is not considered.
    Rect getVisibleContentRect() const;

    // --- appearance ---
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    // Visible itself and every ancestor visible.
    bool isEffectivelyVisible() const;
    virtual void setOpacity(uint8_t o) { m_opacity = o; }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& c) { m_color = c; }
    const Color3B& getColor() const { return m_color; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& n) { m_name = n; }
    const std::string& getName() const { return m_name; }
    int getLocalZOrder() const { return m_localZ; }
    void setLocalZOrder(int z);
    unsigned getOrderOfArrival() const { return m_orderOfArrival; }

    // --- life cycle ---
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling (run only while the node is running and the director not paused) ---
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    // Runs `callback` every `interval` seconds (0 = every frame), `repeat` extra times
    // (-1 forever) after `delay`; keyed per node.
    void schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, -1, 0.0f, key);
    }
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
        schedule(std::move(callback), 0.0f, 0, delay, key);
    }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    void pause();
    void resume();

    // --- drawing ---
    // Draws this node and its subtree in draw order: children with negative z, then the
    // node itself, then the rest. `parentToWorld` maps the parent's content space.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    // Draws the node's own content with `toWorld` (content space → design surface).
    virtual void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
        (void)renderer; (void)toWorld; (void)opacity;
    }
    // Whether a child's opacity is multiplied by this node's (menus, menu items).
    virtual bool cascadesOpacity() const { return false; }
    // The children visit() draws after their parent's own drawing, in draw order: all of
    // them, unless draw() draws some itself (a sprite batch draws its leaf sprites).
    virtual void childrenToVisit(std::vector<RefPtr<Node>>& out);
    // This node as a sprite, or null (a batch asks this of every child every frame, which
    // a dynamic_cast would make slow).
    virtual Sprite* asSprite() { return nullptr; }
    // Has `renderer` get ready what this node's own drawing needs (see
    // Renderer::prepareTexture); prepareSubtree does it for the node and everything under
    // it, shown or not (a hidden popup is shown later).
    virtual void prepareForDrawing(Renderer& renderer) { (void)renderer; }
    void prepareSubtree(Renderer& renderer);

    // Kind name for dumps ("Sprite", "Layer", ...).
    virtual const char* kindName() const { return "Node"; }
    // Image or sheet frame shown, and text shown (dumps); empty when none.
    virtual std::string describeImage() const { return {}; }
    virtual bool describeText(std::string& out) const { (void)out; return false; }

    // Children in draw order (z < 0 first, then the rest, each by z then arrival).
    std::vector<Node*> childrenInDrawOrder() const;

    // --- keyboard focus (FocusNavigator) ---
    // While a focus-modal node is shown the keyboard focus stays among the items under it
    // (a dialog over a screen); the topmost one drawn wins.
    void setFocusModal(bool modal) { m_focusModal = modal; }
    bool isFocusModal() const { return m_focusModal; }
    // A container that shows part of its items at a time (a paged grid) says whether it
    // can bring `item` into view, and does so when the focus goes to it.
    virtual bool canRevealItem(const Node* item) const { (void)item; return false; }
    virtual void revealItem(Node* item) { (void)item; }

    // --- clipping ---
    // The subtree is drawn only inside `rect`, a rectangle on the design surface.
    void setClipRect(const Rect& rect) { m_clip = rect; m_clipped = true; }
    void clearClipRect() { m_clipped = false; }
    bool isClipped() const { return m_clipped; }
    const Rect& getClipRect() const { return m_clip; }

protected:
    // Something that places this node or its drawing changed; the parent hears of it.
    void geometryChanged() {
        ++m_geometryVersion;
        if (m_parent) m_parent->childChanged();
    }
    // A child moved or changed size, or one was added or removed, or a child's own children
    // changed: what a node remembers of where its children lie is out of date.
    virtual void childChanged() {}
    void insertChild(Node* child, int z);
    void detachChild(size_t index, bool cleanup);
    // Index of `child` in m_children (found by its sort key), or size() when not a child.
    size_t indexOfChild(const Node* child) const;
    static bool drawsBefore(const Node* a, const Node* b);

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_ignoreAnchorForPosition = false;
    Vec2 m_viewOffset;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    int m_tag = -1;
    std::string m_name;
    int m_localZ = 0;
    unsigned m_orderOfArrival = 0;
    ChildList<Node> m_children; // sorted by (local z, order of arrival)
    Node* m_parent = nullptr;
    bool m_running = false;
    bool m_updateScheduled = false;
    uint32_t m_geometryVersion = 1;
    bool m_focusModal = false;
    bool m_clipped = false;
    Rect m_clip;
};

} // namespace eng
