#pragma once
// Readers of Bezier path files: a property-list dictionary with
//   "points": a list of texts "{x,y}|{x,y}|{x,y}", one per path point: the handle on the side of
//             the previous point, the point the path passes through, the handle on the side of
//             the next point (a text with fewer positions has its missing handles on the point);
//   "curves": a list of texts of comma-separated indices into "points" (the rule of
//             QXUtils::parseIntString), each the points one curve passes through, in order.
// Between two points a and b of a curve runs the cubic (a.point, a.out, b.in, b.point).
// Indices outside "points" are dropped (logged). QXUtils offers every member under its own name.
//
// Files are read through FileUtils and kept once read, by full path. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine

struct QXBezierPoint {
    engine::Vec2 in;
    engine::Vec2 point;
    engine::Vec2 out;
};

struct QXBezierPath {
    std::vector<QXBezierPoint> points;
    std::vector<std::vector<int>> curves;  // indices into points, all valid
};

class QXBezierPlist {
public:
    // Reads the file and keeps it (later reads of the same file use the kept path). Null when
    // the file is missing, is not a dictionary or has no "points".
    static const QXBezierPath* preReadBezierPlist(const std::string& file);
    // Every curve sampled: its first point, then samplesPerSegment points along each segment, the
    // last of them at the segment's end (at least one per segment). Empty for a file that cannot
    // be read.
    static std::vector<std::vector<engine::Vec2>> readBezierPonitsFromPlist(const std::string& file,
                                                                            int samplesPerSegment);
    // Every curve as the actions that move a node along it: a placing at its first point, then one
    // BezierTo of segmentSeconds per segment, ready for Sequence::create.
    static std::vector<std::vector<engine::RefPtr<engine::FiniteTimeAction>>> readBezierActionPlist(
        const std::string& file, float segmentSeconds);
    // The positions of one point text, in order ("{1,2}|{3,4}" gives (1, 2) and (3, 4)).
    static std::vector<engine::Vec2> getPointVector(const std::string& text);
    // Forgets the kept files.
    static void purgeBezierPlistCache();
};
