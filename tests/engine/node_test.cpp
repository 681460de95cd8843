// Node transforms, view offsets, draw order and visibility, checked both through the
// conversion functions and through what a renderer is asked to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "scene/Layer.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

using NodeTest = test::CoreTest;

::testing::AssertionResult NearRect(const Rect& a, const Rect& b) {
    // Origin and size are compared by the same Near, the size passed as a vector, so both get its
    // default tolerance. The first part that fails is returned with its name added to the message.
    auto r = Near(a.origin, b.origin);
    if (!r) return r << " (origin)";
    r = Near(Vec2(a.size.width, a.size.height), Vec2(b.size.width, b.size.height));
    if (!r) return r << " (size)";
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- anchor and rotation

struct AnchorCase {
    // A fraction of the content size, not points: (0.5, 0.5) is the middle, whatever the size.
    Vec2 anchor;
    float scale;
    Rect expectedBox; // in the parent, for a 100 × 50 node at (200, 300)
};

// The box's corner is the position less anchor x size x scale. For anchor (0.5, 0.5) at scale 2
// that is 200 - 0.5 x 200 = 100 and 300 - 0.5 x 50 x 2 = 250, with a box of 200 x 100.
class Anchor : public NodeTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchor, PositionIsWhereTheAnchorLands) {
    auto n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    n->setAnchorPoint(GetParam().anchor);
    n->setScale(GetParam().scale);
    EXPECT_TRUE(NearRect(n->getBoundingBox(), GetParam().expectedBox));
    // convertToWorldSpace takes points, so the fraction is multiplied out: anchor (0.25, 0) is
    // local (25, 0). The node has no parent, so world and parent coordinates are the same, and the
    // scale must not move this point.
    const Vec2 anchorInPoints(GetParam().anchor.x * 100, GetParam().anchor.y * 50);
    EXPECT_TRUE(Near(n->convertToWorldSpace(anchorInPoints), Vec2(200, 300)));
}

INSTANTIATE_TEST_SUITE_P(Nodes, Anchor,
                         ::testing::Values(AnchorCase{{0, 0}, 1, {200, 300, 100, 50}},
                                           AnchorCase{{0.5f, 0.5f}, 1, {150, 275, 100, 50}},
                                           AnchorCase{{1, 1}, 1, {100, 250, 100, 50}},
                                           AnchorCase{{0.25f, 0}, 1, {175, 300, 100, 50}},
                                           AnchorCase{{0.5f, 0.5f}, 2, {100, 250, 200, 100}},
                                           AnchorCase{{0, 0}, 0.5f, {200, 300, 50, 25}}));

struct RotationCase {
    float degrees;
    Vec2 expected; // where local (10, 0) lands for a node at (100, 100), anchor (0, 0)
};

// With y upwards, a clockwise turn takes (10, 0) to (10 cos d, -10 sin d). At 30 degrees that is
// (8.660, -5), which from (100, 100) gives (108.660, 95).
class Rotation : public NodeTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, PositiveDegreesTurnClockwise) {
    auto n = Node::create();
    n->setPosition(100, 100);
    n->setRotation(GetParam().degrees);
    EXPECT_TRUE(Near(n->convertToWorldSpace(Vec2(10, 0)), GetParam().expected));
}

// 450 is a full turn and 90 more, so it must land where 90 does; angles are not limited to one
// turn.
INSTANTIATE_TEST_SUITE_P(Nodes, Rotation,
                         ::testing::Values(RotationCase{90, {100, 90}}, RotationCase{-90, {100, 110}},
                                           RotationCase{180, {90, 100}}, RotationCase{30, {108.660f, 95}},
                                           RotationCase{450, {100, 90}}));

// ---------------------------------------------------------------- layers

struct LayerCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. The node is made inside
    // the test body, after the fixture's SetUp, and not while the parameter list is being built.
    RefPtr<Node> (*make)();
};

class ScreenSized : public NodeTest, public ::testing::WithParamInterface<LayerCase> {};

// Layers, scenes and menus scale and turn about the middle of the screen.
TEST_P(ScreenSized, ScalesAboutTheCentre) {
    RefPtr<Node> layer = GetParam().make();
    layer->setPosition(0, 0);
    layer->setScale(0.79f);
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(512, 384)), Vec2(512, 384)));
    // Scaling about the centre moves a corner in by the part lost: 512 x (1 - 0.79) = 107.52
    // across and 384 x 0.21 = 80.64 up.
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(512 * 0.21f, 384 * 0.21f)));
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(1024, 768)), Vec2(1024 - 512 * 0.21f, 768 - 384 * 0.21f)));
    // Scale is put back to 1 before the turn, and the turn to 0 before the move, so each check
    // sees one property at work.
    layer->setScale(1);
    layer->setRotation(180);
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(1024, 768)));
    layer->setRotation(0);
    layer->setPosition(30, -20); // the bottom-left corner sits at the position
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(30, -20)));
}

INSTANTIATE_TEST_SUITE_P(Nodes, ScreenSized,
                         ::testing::Values(LayerCase{"layer", [] { return RefPtr<Node>(Layer::create()); }},
                                           LayerCase{"scene", [] { return RefPtr<Node>(Scene::create()); }},
                                           LayerCase{"colour_layer",
                                                     [] { return RefPtr<Node>(LayerColor::create(Color4B())); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Moving the anchor to the corner changes the fixed point from the screen's middle to the position
// itself. At scale 0.5 and position (100, 0), local (20, 10) lands at (100 + 10, 0 + 5).
TEST_F(NodeTest, LayerWithAnchorAtTheCornerScalesFromTheCorner) {
    auto layer = Layer::create();
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setScale(0.5f);
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0)));
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(1024, 768)), Vec2(512, 384)));
    layer->setPosition(100, 0);
    EXPECT_TRUE(Near(layer->convertToWorldSpace(Vec2(20, 10)), Vec2(110, 5)));
}

// ---------------------------------------------------------------- view offset

struct ViewOffsetCase {
    const char* name;
    float layerScale;
    Vec2 offset;
    // With the layer's anchor at its corner and its position at the origin, this is (child -
    // offset) x scale. For "scaled_2" it is (100 - 10) x 2 = 180 across; for "scaled_half_down" it
    // is (100 + 40) x 0.5 = 70 up.
    Vec2 expected; // where a child at (100, 100) lands
};

class ViewOffset : public NodeTest, public ::testing::WithParamInterface<ViewOffsetCase> {};

// The offset is in the layer's own units: a layer scaled 2 with offset (10, 0) shows its
// content 20 points to the left. Checked on the conversion and on what is drawn.
TEST_P(ViewOffset, ShiftsContentInTheNodesOwnUnits) {
    const ViewOffsetCase& c = GetParam();
    auto layer = Layer::create();
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setScale(c.layerScale);
    layer->setViewOffset(c.offset);
    scene().addChild(layer.get());
    // Four points square, so local (2, 2) is its middle, the point that lands on the sprite's
    // position.
    auto sprite = Sprite::create(image("dot.png", 4, 4));
    ASSERT_TRUE(sprite);
    sprite->setPosition(100, 100);
    layer->addChild(sprite.get());

    EXPECT_TRUE(Near(sprite->convertToWorldSpace(Vec2(2, 2)), c.expected));
    // The corners lie two points from the middle, and the layer's scale stretches that too: for
    // "scaled_2" the sprite covers 176..184 by 196..204.
    EXPECT_TRUE(Near(sprite->getWorldBoundingBox().origin, c.expected - Vec2(2, 2) * c.layerScale));

    test::RecordingRenderer r;
    director().drawScene(r);
    // The layer itself draws no quad, so the one recorded is the sprite's.
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_TRUE(Near(r.quads[0].bl, c.expected - Vec2(2, 2) * c.layerScale));
    EXPECT_TRUE(Near(r.quads[0].tr, c.expected + Vec2(2, 2) * c.layerScale));
}

INSTANTIATE_TEST_SUITE_P(Nodes, ViewOffset,
                         ::testing::Values(ViewOffsetCase{"none_scaled", 2, {0, 0}, {200, 200}},
                                           ViewOffsetCase{"scaled_2", 2, {10, 0}, {180, 200}},
                                           ViewOffsetCase{"unscaled", 1, {10, 0}, {90, 100}},
                                           ViewOffsetCase{"scaled_half_down", 0.5f, {0, -40}, {50, 70}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset moves what the node draws itself as well as its children. At scale 1 an offset of 10
// takes the rectangle from 0..100 to -10..90 across.
TEST_F(NodeTest, ViewOffsetAlsoShiftsTheNodesOwnDrawing) {
    auto shade = LayerColor::create(Color4B(10, 20, 30, 255), 100, 100);
    shade->setViewOffset(Vec2(10, 0));
    scene().addChild(shade.get());
    test::RecordingRenderer r;
    director().drawScene(r);
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_TRUE(Near(r.rects[0].bl, Vec2(-10, 0)));
    EXPECT_TRUE(Near(r.rects[0].tr, Vec2(90, 100)));
}

// ---------------------------------------------------------------- nesting and round trips

TEST_F(NodeTest, TransformsNest) {
    auto layer = Layer::create();
    layer->setScale(0.5f); // about the centre
    auto arm = Node::create();
    arm->setPosition(512, 384);
    arm->setRotation(90);
    auto hand = Node::create();
    hand->setPosition(10, 0);
    // Scale works inside the hand and leaves its origin alone, so it shows in the second check
    // below and not in the first.
    hand->setScale(3);
    layer->addChild(arm.get());
    arm->addChild(hand.get());
    // hand's origin: (10, 0) turned a quarter clockwise is (0, -10) from the arm, which sits
    // at the centre; the layer halves that distance.
    EXPECT_TRUE(Near(hand->convertToWorldSpace(Vec2(0, 0)), Vec2(512, 379)));
    // One point right in the hand: scaled 3, turned down, halved.
    EXPECT_TRUE(Near(hand->convertToWorldSpace(Vec2(1, 0)), Vec2(512, 377.5f)));
}

// What a frame can show of a layer's content, in the content's own units.
TEST_F(NodeTest, VisibleContentRectIsTheDesignSurfaceSeenFromTheContent) {
    // The origin is the offset and the size is the design size divided by the scale: 1024 / (1024
    // / 480) = 480 across for "grid_units". A scale of 0 on one axis cannot be inverted, and the
    // answer then is an empty rectangle instead of infinite or NaN values.
    const struct {
        const char* name;
        float scaleX, scaleY;
        Vec2 offset;
        Rect expected;
    } cases[] = {
        {"plain", 1, 1, {0, 0}, {0, 0, 1024, 768}},
        {"offset", 1, 1, {5000, -20}, {5000, -20, 1024, 768}},
        {"grid_units", 1024.0f / 480, 768.0f / 320, {3000, 40}, {3000, 40, 480, 320}},
        {"squashed", 0, 1, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = Layer::create();
        layer->setAnchorPoint(Vec2(0, 0));
        layer->setScale(c.scaleX, c.scaleY);
        layer->setViewOffset(c.offset);
        auto inner = Node::create();
        layer->addChild(inner.get());
        scene().addChild(layer.get());
        EXPECT_TRUE(NearRect(layer->getVisibleContentRect(), c.expected));
        EXPECT_TRUE(NearRect(inner->getVisibleContentRect(), c.expected)) << "an unmoved child sees the same";
        // Taken out again so that the scene holds one case's layer at a time.
        scene().removeChild(layer.get());
    }
}

// The uneven scale in the middle of turned nodes skews the leaf's whole transform, so undoing it
// takes a true matrix inverse; subtracting angles and dividing by scales would not bring the
// points back.
TEST_F(NodeTest, ConvertToNodeSpaceUndoesConvertToWorldSpace) {
    auto layer = Layer::create();
    layer->setScale(0.79f);
    layer->setViewOffset(Vec2(37, -12));
    layer->setRotation(8);
    auto mid = Sprite::create(image("box.png", 40, 30));
    ASSERT_TRUE(mid);
    mid->setPosition(300, 200);
    mid->setScale(1.5f, 0.75f);
    mid->setRotation(-35);
    mid->setAnchorPoint(Vec2(0.2f, 0.9f));
    mid->setViewOffset(Vec2(-3, 4));
    auto leaf = Node::create();
    leaf->setPosition(12, -7);
    leaf->setRotation(120);
    leaf->setContentSize(Size(10, 10));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->addChild(mid.get());
    mid->addChild(leaf.get());

    // The casts give the list one element type, since the layer and the sprite are held by
    // pointers to different classes.
    for (Node* n : {static_cast<Node*>(layer.get()), static_cast<Node*>(mid.get()), leaf.get()})
        for (Vec2 p : {Vec2(0, 0), Vec2(1, 0), Vec2(-250, 600), Vec2(1024, 768)}) {
            EXPECT_TRUE(Near(n->convertToNodeSpace(n->convertToWorldSpace(p)), p, 2e-3f)) << n->kindName();
            // The other direction is checked too, starting from world points, many of which lie
            // far outside the small nodes.
            EXPECT_TRUE(Near(n->convertToWorldSpace(n->convertToNodeSpace(p)), p, 2e-3f)) << n->kindName();
        }
    // A child's anchor, seen from its parent's content, is the child's position.
    const Vec2 leafAnchorWorld = leaf->nodeToWorldTransform().apply(Vec2(5, 5));
    // The leaf's anchor is half of 10 x 10, so local (5, 5). Its parent has a view offset of (-3,
    // 4), which convertToNodeSpace must take into account for the leaf's position to come back.
    EXPECT_TRUE(Near(mid->convertToNodeSpace(leafAnchorWorld), leaf->getPosition(), 2e-3f));
    // Local (8, 27) is the anchor (0.2, 0.9) of the 40 x 30 sprite. The sprite's own view offset
    // must stay out of nodeToWorldTransform, unlike in convertToWorldSpace, or this point would
    // miss the sprite's position.
    const Vec2 midAnchorWorld = mid->nodeToWorldTransform().apply(Vec2(8, 27));
    EXPECT_TRUE(Near(layer->convertToNodeSpace(midAnchorWorld), mid->getPosition(), 2e-3f));
}

// ---------------------------------------------------------------- draw order and visibility

class DrawOrder : public NodeTest {
protected:
    // A small coloured rectangle whose red channel names it.
    RefPtr<LayerColor> box(uint8_t id) { return LayerColor::create(Color4B(id, 0, 0, 255), 4, 4); }
    // Draws a frame into a recording renderer and reads the red channels back in the order the
    // rectangles came. The test needs a different id for each box and nothing else in the scene
    // that draws rectangles.
    std::vector<int> drawn() {
        test::RecordingRenderer r;
        director().drawScene(r);
        std::vector<int> ids;
        for (const auto& rect : r.rects) ids.push_back(rect.color.r);
        return ids;
    }
};

// Children with negative z before their parent, then the rest; ties by order of adding.
TEST_F(DrawOrder, ByZThenOrderOfAdding) {
    auto a = box(1), b = box(2), c = box(3), a1 = box(4), a2 = box(5), d = box(6);
    scene().addChild(a.get(), 0);
    scene().addChild(b.get(), 2);
    scene().addChild(c.get(), -1);
    scene().addChild(d.get(), 0);
    a->addChild(a1.get(), 0);
    a->addChild(a2.get(), -1);
    // c comes first at z -1. Then a's subtree: a2 at -1 before a, and a1 after it. d ties with a
    // at 0 but was added later, and b at 2 comes last.
    EXPECT_EQ(drawn(), (std::vector<int>{3, 5, 1, 4, 6, 2}));
    // The whole subtree moves with a, keeping its own order 5, 1, 4, and now follows b.
    scene().reorderChild(a.get(), 5);
    EXPECT_EQ(drawn(), (std::vector<int>{3, 6, 2, 5, 1, 4}));
}

// Removing and adding children anywhere in a long list (the oldest first, as ground tiles
// go, or from the middle or the end) keeps exactly the children left, in draw order.
TEST_F(DrawOrder, ChildrenStayInOrderWhateverIsRemovedOrAddedWhere) {
    auto parent = Node::create();
    std::vector<RefPtr<Node>> model; // what the children must be, in draw order
    auto sorted = [&] {
        // The sort must be stable: a new node is pushed at the end, and among equal z it has to
        // stay behind those added earlier.
        std::stable_sort(model.begin(), model.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
            return a->getLocalZOrder() < b->getLocalZOrder();
        });
    };
    auto add = [&](int z) {
        auto n = Node::create();
        parent->addChild(n.get(), z);
        model.push_back(n);
        sorted();
    };
    // The model holds a reference, so the node outlives its removal from the parent and its parent
    // pointer can still be read. The model's entry goes last for that reason.
    auto removeAt = [&](size_t i) {
        parent->removeChild(model[i].get());
        EXPECT_EQ(model[i]->getParent(), nullptr);
        model.erase(model.begin() + static_cast<long>(i));
    };
    auto same = [&] {
        // Compares the nodes themselves, not just their z, so two siblings of equal z that changed
        // places are noticed.
        const auto& kids = parent->getChildren();
        if (kids.size() != model.size()) return false;
        for (size_t i = 0; i < model.size(); ++i)
            if (kids[i] != model[i]) return false;
        return true;
    };
    // A fixed seed gives the same sequence in each run, so a failing round can be repeated. The
    // low eight bits are dropped because they repeat after short cycles; n must not be 0.
    uint32_t lcg = 99;
    auto next = [&lcg](uint32_t n) {
        lcg = lcg * 1664525u + 1013904223u;
        return (lcg >> 8) % n;
    };
    for (int i = 0; i < 200; ++i) add(int(next(3)));
    // Five rounds remove four children and add two, so 400 rounds take the list from 200 down to
    // 40. It never runs empty, which removeAt and the modulo in next() depend on.
    for (int round = 0; round < 400; ++round) {
        switch (round % 5) {
        case 0: case 1: removeAt(0); break;                   // the oldest of the lowest z
        case 2: removeAt(next(uint32_t(model.size()))); break; // anywhere
        case 3: removeAt(model.size() - 1); break;
        case 4: add(int(next(3))); add(0); break;
        }
        ASSERT_TRUE(same()) << "after round " << round;
    }
    // Reordering finds the child wherever it sits.
    RefPtr<Node> moved = model[model.size() / 2];
    // The other children have z 0 to 2, so 7 puts this one last, and the model can move it to the
    // end without sorting.
    parent->reorderChild(moved.get(), 7);
    model.erase(std::find(model.begin(), model.end(), moved));
    model.push_back(moved);
    EXPECT_TRUE(same());
    while (!model.empty()) removeAt(model.size() / 3);
    // The loop above empties the list from a third of the way in, so removal is also tried at each
    // length down to one.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Hiding a parent does not touch the child's own flag: a1 is still set visible but is not
// effectively so. The other way round, hiding a1 leaves its parent drawn.
TEST_F(DrawOrder, HiddenNodeHidesItsSubtree) {
    auto a = box(1), a1 = box(2), b = box(3);
    scene().addChild(a.get());
    a->addChild(a1.get());
    scene().addChild(b.get());
    a->setVisible(false);
    EXPECT_EQ(drawn(), (std::vector<int>{3}));
    EXPECT_FALSE(a1->isEffectivelyVisible());
    a->setVisible(true);
    a1->setVisible(false);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(a->isEffectivelyVisible());
}

} // namespace
