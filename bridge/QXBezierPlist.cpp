/*
 * Turns a property list of path points and curves into sampled positions or into actions that move
 * a node. Both readers go through preReadBezierPlist, which resolves the full path, parses the
 * file on first use and drops indices outside the point list, so they can index points without
 * checks of their own. Parsed paths stay in one map shared by every call, and the pointers handed
 * out lead into that map, so they end when purgeBezierPlistCache clears it.
 */
#include "bridge/QXBezierPlist.h"

#include <algorithm>
#include <map>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/TransformActions.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"

using engine::Vec2;

namespace {

// Map nodes stay where they are when other files are added, so a path pointer handed out earlier
// survives later reads.
std::map<std::string, QXBezierPath>& keptPaths() {
    static std::map<std::string, QXBezierPath> paths;
    return paths;
}

void logBezier(const std::string& message) {
    qxBridgeLog("readBezierPlist", message);
}

// One position serves as point and both handles; with two, the first is the in handle and the
// second is both point and out handle. A text without positions still yields a default point, so
// the indices of later points do not shift.
QXBezierPoint pointOf(const std::string& text) {
    std::vector<Vec2> p = QXBezierPlist::getPointVector(text);
    QXBezierPoint point;
    if (p.empty()) return point;
    point.point = p.size() >= 2 ? p[1] : p[0];
    point.in = p[0];
    point.out = p.size() >= 3 ? p[2] : point.point;
    return point;
}

// Only a.out and b.in shape this segment; a.in and b.out belong to the neighbouring segments.
Vec2 pointOnSegment(const QXBezierPoint& a, const QXBezierPoint& b, float t) {
    return Vec2(engine::tween::bezierAt(a.point.x, a.out.x, b.in.x, b.point.x, t),
                engine::tween::bezierAt(a.point.y, a.out.y, b.in.y, b.point.y, t));
}

}  // namespace

std::vector<Vec2> QXBezierPlist::getPointVector(const std::string& text) {
    std::vector<Vec2> positions;
    for (const std::string& piece : QXUtilsHelpers::split(text, "|"))
        positions.push_back(QXUtilsHelpers::parsePositionString(piece));
    return positions;
}

const QXBezierPath* QXBezierPlist::preReadBezierPlist(const std::string& file) {
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        logBezier(file + " not found");
        return nullptr;
    }
    // Keyed by full path, so two names that resolve to the same file share one entry. Failed reads
    // are not kept and are tried, and logged, again.
    auto kept = keptPaths().find(full);
    if (kept != keptPaths().end()) return &kept->second;

    engine::ValueMap dict = engine::PropertyList::valueMapFromFile(full);
    auto points = dict.find("points");
    if (points == dict.end() || points->second.getType() != engine::Value::Type::VECTOR) {
        logBezier(file + " has no points");
        return nullptr;
    }
    QXBezierPath path;
    for (const engine::Value& text : points->second.asValueVector()) path.points.push_back(pointOf(text.asString()));
    // Curves are optional: without them the path is still kept with its points, and the readers
    // return an empty list.
    auto curves = dict.find("curves");
    if (curves != dict.end() && curves->second.getType() == engine::Value::Type::VECTOR) {
        for (const engine::Value& text : curves->second.asValueVector()) {
            std::vector<int> indices;
            QXUtilsHelpers::parseIntString(text.asString().c_str(), indices);
            const auto outside = [&path](int i) { return i < 0 || static_cast<size_t>(i) >= path.points.size(); };
            // Removing an index joins its neighbours: with four points, "0,9,2" becomes 0, 2, a
            // single segment from point 0 to point 2. A curve that loses all its indices stays as
            // an empty one.
            if (std::any_of(indices.begin(), indices.end(), outside)) {
                logBezier(file + ": a curve names a point it does not have");
                indices.erase(std::remove_if(indices.begin(), indices.end(), outside), indices.end());
            }
            path.curves.push_back(std::move(indices));
        }
    }
    return &keptPaths().emplace(full, std::move(path)).first->second;
}

std::vector<std::vector<Vec2>> QXBezierPlist::readBezierPonitsFromPlist(const std::string& file,
                                                                        int samplesPerSegment) {
    std::vector<std::vector<Vec2>> out;
    const QXBezierPath* path = preReadBezierPlist(file);
    if (!path) return out;
    const int samples = std::max(1, samplesPerSegment);
    for (const std::vector<int>& curve : path->curves) {
        // An empty curve still gets its entry, so positions in the result match positions in the
        // curve list.
        std::vector<Vec2>& sampled = out.emplace_back();
        if (curve.empty()) continue;
        sampled.push_back(path->points[static_cast<size_t>(curve[0])].point);
        for (size_t i = 1; i < curve.size(); ++i) {
            const QXBezierPoint& a = path->points[static_cast<size_t>(curve[i - 1])];
            const QXBezierPoint& b = path->points[static_cast<size_t>(curve[i])];
            // Counting from 1 keeps a shared point from appearing twice, as the previous segment
            // already ended on it. Three points with 4 samples give 1 + 2 * 4 = 9 positions.
            for (int s = 1; s <= samples; ++s) sampled.push_back(pointOnSegment(a, b, static_cast<float>(s) / samples));
        }
    }
    return out;
}

std::vector<std::vector<engine::RefPtr<engine::FiniteTimeAction>>> QXBezierPlist::readBezierActionPlist(
    const std::string& file, float segmentSeconds) {
    std::vector<std::vector<engine::RefPtr<engine::FiniteTimeAction>>> out;
    const QXBezierPath* path = preReadBezierPlist(file);
    if (!path) return out;
    for (const std::vector<int>& curve : path->curves) {
        auto& actions = out.emplace_back();
        if (curve.empty()) continue;
        // BezierTo starts from wherever the node stands, so this placing is what makes the first
        // segment begin at the curve's first point.
        actions.emplace_back(engine::Place::create(path->points[static_cast<size_t>(curve[0])].point));
        for (size_t i = 1; i < curve.size(); ++i) {
            const QXBezierPoint& a = path->points[static_cast<size_t>(curve[i - 1])];
            const QXBezierPoint& b = path->points[static_cast<size_t>(curve[i])];
            actions.emplace_back(engine::BezierTo::create(segmentSeconds, engine::BezierConfig{b.point, a.out, b.in}));
        }
    }
    return out;
}

void QXBezierPlist::purgeBezierPlistCache() { keptPaths().clear(); }
