#pragma once
// A rope stretched between two pillars: the runner hangs under it or skates along its
// top. The rope draws both pillars, holds a small anchor body at the top of each, and,
// once it has been shown, builds one thin jointed segment per frame from the start pillar
// on until the chain reaches the end pillar; one slice per segment is drawn, all of them
// appearing with the last segment.
//
// Units: pillar points in grid units; bodies in metres (grid / 32); angles of bodies in
// radians, of sprites in degrees (clockwise on screen); sprites in design points.
//
// Bodies: the start anchor is kinematic, the end anchor static; both carry one sensor box
// and no class name, so touching a pillar does nothing. Segments are dynamic, almost
// weightless (gravity scale 0.0005), class name "Rope", joined by revolute joints whose
// limit is locked at 0 so the chain does not bend at the joints.
//
// Ownership: the RopeManager's list holds the only reference. The rope owns its bodies,
// joints and sprites; its destructor destroys them (joints, segments, slices, pillars,
// anchors), so it must go while the world exists and never during the world step.
//
// Callers depend on the method names as spelled here (upDateRopeSpritePos,
// AddRopeSpriteIPAD, getAngleBtwnPillars, HideRopeSlices, UnHideRopeSlices).
#include <box2d/box2d.h>

#include <vector>

#include "terrain/BodyTags.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class LevelContext;

class Rope : public eng::Ref, public RopeContact {
public:
    // start: the pillar where the chain begins; end: the other one (grid units).
    Rope(LevelContext* layer, eng::Point start, eng::Point end);
    ~Rope() override;

    eng::Point getStartPillarPos() const { return m_start; }
    eng::Point getEndPillarPos() const override { return m_end; }

    // Pillars invisible, anchors off; segments and slices are left as they are.
    void HideRopeSlices();
    // Pillars visible, anchors on; from now on the rope counts as shown.
    void UnHideRopeSlices();
    // Every frame from the manager: once shown, one more segment; slices follow segments.
    void upDateRopeSpritePos();
    // Adds the next segment (and, with the last one, the end joint and the slices).
    void CreateRopeJoint();
    // One slice per segment, stretched to `length` (grid units) from the 24-unit image.
    void AddRopeSpriteIPAD(const std::vector<b2Body*>& segments, float length);
    // Angle (radians) measured with y turned downwards; a segment turned by minus this
    // lies along the rope from a to b.
    static float getAngleBtwnPillars(eng::Point a, eng::Point b);

    const std::vector<b2Body*>& getSegments() const { return m_segments; }
    const std::vector<b2RevoluteJoint*>& getJoints() const { return m_joints; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getSlices() const { return m_slices; }
    eng::Sprite* getStartPillar() const { return m_startPillar.get(); }
    eng::Sprite* getEndPillar() const { return m_endPillar.get(); }
    b2Body* getStartAnchor() const { return m_startAnchor; }
    b2Body* getEndAnchor() const { return m_endAnchor; }
    int getSegmentCount() const { return m_segmentCount; }
    float getSegmentLength() const { return m_segmentLength; }
    eng::Point getLastSegmentPos() const { return m_lastSegmentPos; }
    bool isNotShownYet() const { return m_notShownYet; }
    float getAngle() const { return m_angle; }

    // The level whose chained stage brought this rope (endless mode); 0 for one read
    // from the level file of the attempt.
    int getStageLevel() const { return m_stageLevel; }
    void setStageLevel(int level) { m_stageLevel = level; }

private:
    void createRopePillarFromXML(eng::Point s, eng::Point e);
    b2Body* createAnchor(b2BodyType type, b2Vec2 at);

    LevelContext* m_gameLayer = nullptr; // not owned
    b2World* m_world = nullptr;       // the game layer's
    eng::Point m_start, m_end;
    eng::RefPtr<eng::Sprite> m_startPillar, m_endPillar; // unscaled layer
    b2Body* m_startAnchor = nullptr;                     // owned, kinematic
    b2Body* m_endAnchor = nullptr;                       // owned, static
    std::vector<b2RevoluteJoint*> m_joints;              // owned, creation order
    std::vector<b2Body*> m_segments;                     // owned, from the start pillar on
    std::vector<eng::RefPtr<eng::Sprite>> m_slices;      // one per segment, unscaled layer
    b2Vec2 m_direction{0.0f, 0.0f};                      // unit, start anchor to end anchor
    eng::Point m_lastSegmentPos;                         // grid units
    float m_angle = 0.0f;                                // radians
    int m_segmentCount = 0;
    b2Vec2 m_segmentSize{0.0f, 0.065f}; // metres: full length and thickness
    float m_segmentLength = 24.0f;      // grid units
    bool m_notShownYet = true;
    float m_segmentDensity = 15.0f;

    int m_stageLevel = 0;
    BodyTag m_anchorTag{this};  // no class name: the dispatcher ignores the pillars
    BodyTag m_segmentTag{this}; // "Rope"
};
