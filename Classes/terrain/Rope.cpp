/*
 * Builds a rope bridge between two pillars: an anchor body at each, and between them a chain of
 * thin boxes held by revolute joints. The constructor makes the pillars and anchors and works out
 * the number, length and angle of the segments, but no chain. Once the rope has been unhidden,
 * each sprite update adds one segment until the count is reached; the last one is tied to the end
 * anchor and the slices are made. From then on the updates copy the bodies' positions and angles
 * to the slices.
 */
#include "terrain/Rope.h"

#include <cmath>
#include <numbers>

#include "app/AppGlobals.h"
#include "levels/LevelContext.h"
#include "terrain/Physics.h"
#include "base/FloatMath.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kBaseSegment = 24.0f;      // grid units; also the slice image's length
constexpr float kSegmentThickness = 0.065f; // m
constexpr float kSegmentGravityScale = 0.0005f;
constexpr float kStartAnchorDrop = 0.37f; // m below the top of the start pillar
constexpr float kAnchorHalfX = 0.04f;     // m
constexpr float kAnchorHalfY = 0.05f;     // m

// The world point of vertex `i` of a segment's box (Box2D's order: 0 lower left, 1 lower
// right, 2 upper right, 3 upper left, in the segment's own frame).
b2Vec2 vertexWorld(const b2Body* segment, int i) {
    // The cast holds only for a body whose first fixture is a polygon, as the single box fixture
    // of a segment is.
    const auto* box = static_cast<const b2PolygonShape*>(segment->GetFixtureList()->GetShape());
    return segment->GetWorldPoint(box->m_vertices[i]);
}

} // namespace

Rope::Rope(LevelContext* layer, eng::Point start, eng::Point end)
    : m_gameLayer(layer), m_world(layer ? layer->getWorld() : nullptr) {
    createRopePillarFromXML(start, end);
}

// The anchor is a sensor, so it holds the joints without stopping anything that touches it.
// Returns null without a world or when the body is refused, and the callers carry on without it.
b2Body* Rope::createAnchor(b2BodyType type, b2Vec2 at) {
    if (!m_world) return nullptr;
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.fixedRotation = true;
    def.userData = m_anchorTag.bodyUserData();
    b2Body* anchor = physics::createBody(*m_world, def);
    if (!anchor) return nullptr;
    b2PolygonShape box;
    box.SetAsBox(kAnchorHalfX, kAnchorHalfY);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.isSensor = true;
    fd.restitution = 0.0f;
    fd.userData = m_anchorTag.fixtureUserData();
    anchor->CreateFixture(&fd);
    return anchor;
}

void Rope::createRopePillarFromXML(eng::Point s, eng::Point e) {
    m_start = s;
    m_end = e;
    // A lower end pillar hangs its anchor a little lower still.
    const float d = s.y - e.y;
    // A fall of 170 from start to end gives 0.48, a fall of 50 or level pillars give 0.38, and an
    // end higher than the start gives 0.
    const float extraDrop = d < 0.0f ? 0.0f : (d >= 160.0f ? 0.48f : 0.38f); // m

    eng::Layer* unscaled = m_gameLayer ? m_gameLayer->getUnScalelayer() : nullptr;
    m_startPillar = eng::Sprite::create("newRopePillar.png");
    if (m_startPillar) {
        m_startPillar->setPosition(s.x * xOff, (s.y - 3.5f) * yOff);
        if (unscaled) unscaled->addChild(m_startPillar.get());
    }
    // The anchors sit at the pillar's top; without the image they sit at its foot.
    const float h = m_startPillar ? m_startPillar->getContentSize().height : 0.0f;
    m_startAnchor = createAnchor(b2_kinematicBody, b2Vec2(s.x / kPtm, (s.y + h / 4.0f) / kPtm - kStartAnchorDrop));

    m_endPillar = eng::Sprite::create("newRopePillar.png");
    if (m_endPillar) {
        m_endPillar->setPosition(e.x * xOff, (e.y - 3.75f) * yOff);
        if (unscaled) unscaled->addChild(m_endPillar.get());
    }
    m_endAnchor = createAnchor(b2_staticBody, b2Vec2(e.x / kPtm, (e.y + h / 4.0f) / kPtm - extraDrop));

    // When an anchor is missing, its place is worked out by the same formula, so the length and
    // angle of the rope come out the same.
    const eng::Point a = m_startAnchor ? eng::Point(m_startAnchor->GetPosition().x * kPtm, m_startAnchor->GetPosition().y * kPtm)
                                       : eng::Point(s.x, s.y + h / 4.0f - kStartAnchorDrop * kPtm);
    const eng::Point b = m_endAnchor ? eng::Point(m_endAnchor->GetPosition().x * kPtm, m_endAnchor->GetPosition().y * kPtm)
                                     : eng::Point(e.x, e.y + h / 4.0f - extraDrop * kPtm);
    const float dist = eng::fmath::hypot(b.x - a.x, b.y - a.y);
    m_angle = getAngleBtwnPillars(a, b);

    // Anchors less than one segment apart (or at the same point) get no chain at all.
    const float whole = std::trunc(dist / kBaseSegment);
    // With a count of 0, CreateRopeJoint returns at once on every call. Past this point dist is at
    // least one segment, so the divisions below cannot meet a zero.
    if (whole < 1.0f) {
        m_segmentCount = 0;
        m_segmentLength = kBaseSegment;
        m_segmentSize.Set(m_segmentLength / kPtm, kSegmentThickness);
        return;
    }
    m_direction.Set((b.x - a.x) / dist, (b.y - a.y) / dist);
    // Stretched so that the distance is a whole number of segments.
    m_segmentLength = kBaseSegment * ((dist / kBaseSegment) / whole);
    m_segmentSize.Set(m_segmentLength / kPtm, kSegmentThickness);
    // For dist = 100, whole is 4 and the segment length becomes 25, so n is 4. Rounding to the
    // nearest whole number matters because float error may leave n just under 4, where cutting it
    // off would lose a segment.
    const float n = dist / m_segmentLength;
    m_segmentCount = static_cast<int>(n - std::trunc(n) > 0.5f ? std::ceil(n) : std::trunc(n));
}

float Rope::getAngleBtwnPillars(eng::Point a, eng::Point b) {
    // Both heights are turned upside down, which reverses the sign of the slope. A rope rising at
    // 45 degrees to the right therefore gives -45 degrees, and CreateRopeJoint negates it again
    // when it turns a segment.
    a.y = 320.0f - a.y;
    b.y = 320.0f - b.y;
    if (a.x == b.x && a.y == b.y) return 0.0f; // no direction at all
    const float slope = (a.y - b.y) / (a.x - b.x); // ±inf for a vertical rope: ±90°
    float angle = eng::fmath::atan(slope);
    if (b.x < a.x && b.y >= a.y) angle = static_cast<float>(double(angle) + 2.0 * std::numbers::pi);
    return angle;
}

void Rope::CreateRopeJoint() {
    // Adds at most one segment a call and nothing once the chain is complete, so it can be called
    // every frame. It needs both anchors, since the chain is tied to each.
    if (static_cast<int>(m_segments.size()) >= m_segmentCount || !m_world || !m_startAnchor || !m_endAnchor) return;
    const float hx = m_segmentSize.x; // the full length, m
    b2Vec2 at;
    // Later segments start one full length on from where the last one is now, not from where it
    // was created.
    if (m_segments.empty())
        at = m_startAnchor->GetPosition() + b2Vec2(0.5f * hx * m_direction.x, 0.5f * kSegmentThickness * m_direction.y);
    else
        at = m_segments.back()->GetPosition() + b2Vec2(hx * m_direction.x, hx * m_direction.y);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    def.userData = m_segmentTag.bodyUserData();
    b2Body* segment = physics::createBody(*m_world, def);
    // Nothing has been stored yet, so the next call tries the same segment again.
    if (!segment) return;
    b2PolygonShape box;
    // SetAsBox takes half extents, hence the halves of the full length and thickness.
    box.SetAsBox(hx / 2.0f, kSegmentThickness / 2.0f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = 0.0f;
    fd.restitution = 0.0f;
    fd.density = m_segmentDensity;
    fd.filter.categoryBits = physics::kCategoryRopeSegment;
    fd.filter.maskBits = physics::kMaskRopeSegment;
    fd.userData = m_segmentTag.fixtureUserData();
    segment->CreateFixture(&fd);
    // The turn must come before the joints: vertexWorld reads the turned corners, and Initialize
    // takes the angle between the bodies at that moment as the zero that the limits hold.
    segment->SetTransform(segment->GetPosition(), -m_angle);
    segment->SetGravityScale(kSegmentGravityScale);
    setClassName(segment, bodytag::kRope);
    m_lastSegmentPos = eng::Point(segment->GetPosition().x * kPtm, segment->GetPosition().y * kPtm);

    // Locked at 0: joined bodies cannot turn against each other.
    auto join = [this](b2Body* a, b2Body* b, b2Vec2 anchor) {
        b2RevoluteJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.enableLimit = true;
        jd.lowerAngle = 0.0f;
        jd.upperAngle = 0.0f;
        jd.collideConnected = false;
        if (b2Joint* joint = physics::createJoint(*m_world, jd))
            m_joints.push_back(static_cast<b2RevoluteJoint*>(joint));
    };
    b2Body* previous = m_segments.empty() ? m_startAnchor : m_segments.back();
    // The first segment is pinned at its lower right corner, the others at their lower left. This
    // and previous must be read before the push_back below: after it the list is no longer empty
    // and back() is the new segment, which would be joined to itself.
    const b2Vec2 jointAt = m_segments.empty() ? vertexWorld(segment, 1) : vertexWorld(segment, 0);
    m_segments.push_back(segment);
    join(previous, segment, jointAt);

    // A rope of 3 segments ends up with 4 joints: one from each call, and a second from the last
    // call to close the chain. Slices are made only here, so a rope still growing is not drawn.
    if (static_cast<int>(m_segments.size()) == m_segmentCount) {
        join(segment, m_endAnchor, vertexWorld(segment, 2));
        AddRopeSpriteIPAD(m_segments, m_segmentLength);
    }
}

void Rope::AddRopeSpriteIPAD(const std::vector<b2Body*>& segments, float length) {
    eng::Layer* unscaled = m_gameLayer ? m_gameLayer->getUnScalelayer() : nullptr;
    for (b2Body* segment : segments) {
        auto slice = eng::Sprite::create("newRope1.png");
        if (!slice) return; // no image: the rope still holds, it is just not drawn
        // This comes to length / kBaseSegment: a segment of 25 stretches the 24 long image by
        // about 1.04.
        slice->setScaleX((length - kBaseSegment) / kBaseSegment + 1.0f);
        // Grid units for now; the next update places it in points.
        slice->setPosition(segment->GetPosition().x * kPtm, segment->GetPosition().y * kPtm);
        slice->setRotation(-segment->GetAngle() * kRadToDeg);
        if (unscaled) unscaled->addChild(slice.get());
        m_slices.push_back(slice);
    }
}

void Rope::upDateRopeSpritePos() {
    // A rope of 4 segments needs four calls after UnHideRopeSlices before it is whole.
    if (!m_notShownYet) CreateRopeJoint();
    for (size_t i = 0; i < m_slices.size() && i < m_segments.size(); ++i) {
        const b2Body* segment = m_segments[i];
        m_slices[i]->setPosition(segment->GetPosition().x * kPtm * xOff, segment->GetPosition().y * kPtm * yOff);
        m_slices[i]->setRotation(-segment->GetAngle() * kRadToDeg);
        m_slices[i]->setVisible(true);
    }
}

// Works on the pillars and anchors only; the segments and slices are left as they are, and
// m_notShownYet is not set again.
void Rope::HideRopeSlices() {
    for (auto* pillar : {m_startPillar.get(), m_endPillar.get()})
        if (pillar && pillar->isVisible()) pillar->setVisible(false);
    if (m_startAnchor) m_startAnchor->SetEnabled(false);
    if (m_endAnchor) m_endAnchor->SetEnabled(false);
}

void Rope::UnHideRopeSlices() {
    // A pillar without its image still gets its anchor back.
    const std::pair<eng::Sprite*, b2Body*> pillars[] = {{m_startPillar.get(), m_startAnchor},
                                                        {m_endPillar.get(), m_endAnchor}};
    for (const auto& [pillar, anchor] : pillars) {
        // A visible pillar is taken to mean that its anchor is already on. Code that hides a
        // pillar must therefore switch its anchor off in the same step, as HideRopeSlices does, or
        // the two get out of step.
        if (pillar && pillar->isVisible()) continue;
        if (pillar) pillar->setVisible(true);
        if (anchor) anchor->SetEnabled(true);
    }
    m_notShownYet = false;
}

Rope::~Rope() {
    if (m_world) {
        // Joints go before the bodies because Box2D destroys a body's joints along with it, which
        // would leave dead pointers in m_joints for this loop to use.
        for (b2RevoluteJoint* joint : m_joints) physics::destroyJoint(*m_world, joint);
        for (b2Body* segment : m_segments) physics::destroyBody(*m_world, segment);
    }
    m_joints.clear();
    m_segments.clear();
    // Clearing the list would drop only this rope's references; the layer the sprites were added
    // to has to let go of them as well.
    for (auto& slice : m_slices) slice->removeFromParentAndCleanup(true);
    m_slices.clear();
    if (m_startPillar) m_startPillar->removeFromParentAndCleanup(true);
    if (m_endPillar) m_endPillar->removeFromParentAndCleanup(true);
    if (m_world) {
        if (m_startAnchor) physics::destroyBody(*m_world, m_startAnchor);
        if (m_endAnchor) physics::destroyBody(*m_world, m_endAnchor);
    }
    m_startAnchor = m_endAnchor = nullptr;
}
