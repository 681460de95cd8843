#pragma once
// Owns every ground segment of the level. Every frame it switches off the bodies of
// segments far ahead of the runner and drops those he has left behind.
//
// Thresholds (grid units, measured from the runner's x): a segment whose end is 100 or
// more behind is destroyed; one whose start is more than 500 ahead keeps its tiles but
// has no active body. A segment that far ahead is left asleep (StreamingSet) until the
// runner comes within reach, so a frame looks only at the segments near him.
//
// Ownership: the list holds the only reference to each Line. Updates and removals run
// between world steps.
#include <vector>

#include "terrain/Line.h"
#include "terrain/StreamingSet.h"
#include "base/Ref.h"
#include "base/Types.h"

class LevelContext;

class LineManager : public eng::Ref {
public:
    explicit LineManager(LevelContext* layer) : m_gameLayer(layer) {}
    static eng::RefPtr<LineManager> create(LevelContext* layer) { return eng::makeRef<LineManager>(layer); }

    // Builds one segment and keeps it; the flag is not used.
    void CreateLineBody(eng::Point start, eng::Point end, bool unused);
    void updateLineManager(float dt);
    // Removes every segment (a restart rebuilds the ground from the level file).
    void RemoveAllObjects();

    const std::vector<eng::RefPtr<Line>>& getLineArray() const { return m_lines; }

private:
    LevelContext* m_gameLayer = nullptr; // not owned
    std::vector<eng::RefPtr<Line>> m_lines; // creation order
    StreamingSet<Line> m_nearby;            // the same lines, by what a frame must look at
};
