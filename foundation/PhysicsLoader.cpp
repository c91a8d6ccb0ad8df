/*
 * Reads shape files into physics fixture definitions and puts them on bodies by shape name.
 * addShapesWithFile parses the property list; ShapeFileReader checks the keys, scales lengths to
 * metres and passes polygons through convexOutline; only a complete result is merged into the
 * stored shapes. The first fault is logged and travels up as false, null or an empty optional.
 * addFixturesToBody and addFixturesToBodyWithFilter later build fixtures from the stored records;
 * the former also rewrites the filters there, so the order of calls shows in later bodies.
 */
#include "foundation/PhysicsLoader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

constexpr const char* kTag = "QXUtils";

// ---- Convex outlines the physics library accepts.
//
// The library asserts on a polygon of fewer than 3 or more than 8 points, on one whose points
// weld into fewer than 3, and on one whose hull has (in single precision) no area. The outline
// is therefore cleaned here first: points closer than the weld distance are merged, the convex
// hull is taken, and hull corners too shallow to keep their turn in single precision are dropped.
// What is left has to be a polygon of clearly positive area; it is what the library gets.

struct Point {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: above 0 when the path turns left at a. For (0,0),
// (1,0), (0,1) it is 1; with the last two swapped, -1.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Counter-clockwise hull of strict turns (monotone chain).
std::vector<Point> convexHull(std::vector<Point> points) {
    // Order by x, then y, makes the first and last points certain hull corners, on which both
    // passes start or end. The caller passes three points or more; an empty list would make
    // points.size() - 1 wrap.
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<Point> hull(points.size() * 2);
    size_t k = 0;
    // Lower side, left to right: a predecessor at which the path does not turn left is popped, so
    // points along a straight edge vanish too. For the unit square, (0,1) is popped when (1,0)
    // arrives, leaving (0,0), (1,0), (1,1).
    for (const Point& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // Upper side, right to left. The bound keeps pops out of the finished lower side; for the unit
    // square it is 4, so (1,1) stays as the start of this pass.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper pass ends on the starting point again, so that repeat is cut off; a lone point has
    // no repeat.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// The cleaned outline in metres, or the reason there is none.
std::optional<std::vector<b2Vec2>> convexOutline(const std::vector<b2Vec2>& input, std::string& why) {
    if (input.size() < 3 || input.size() > b2_maxPolygonVertices) {
        why = "a polygon of " + std::to_string(input.size()) + " points (3 to " +
              std::to_string(b2_maxPolygonVertices) + " allowed)";
        return std::nullopt;
    }
    const double weld = b2_linearSlop;  // twice the distance at which the library merges points
    std::vector<Point> points;
    // Starting at 1 gives slack a floor of 16 times FLT_EPSILON, about 1.9e-6, for shapes within a
    // metre of the origin; at 100 metres it is about 1.9e-4.
    double largest = 1;
    for (const b2Vec2& v : input) {
        Point p{v.x, v.y};
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
        if (std::none_of(points.begin(), points.end(), [&](const Point& q) { return distance(p, q) < weld; }))
            points.push_back(p);
    }
    // How far single precision may move a point this far out, with a wide margin.
    const double slack = 16 * largest * FLT_EPSILON;
    std::vector<Point> hull = points.size() >= 3 ? convexHull(points) : std::vector<Point>{};
    // Removing a corner changes the turn at both neighbours, so the scan starts over after each
    // removal and ends when a full pass drops nothing or fewer than three corners are left.
    for (bool dropped = true; dropped && hull.size() >= 3;) {
        dropped = false;
        for (size_t i = 0; i < hull.size(); ++i) {
            const Point& a = hull[(i + hull.size() - 1) % hull.size()];
            const Point& b = hull[i];
            const Point& c = hull[(i + 1) % hull.size()];
            // The cross product is the corner's height over the chord a-c times the chord's
            // length. For (-1,0), (0,-0.000001), (1,0) it is 0.000002, under the limit of about
            // 1.9e-6 times 2, so the middle corner goes.
            if (cross(a, b, c) <= slack * (distance(a, b) + distance(b, c))) {
                hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
                break;
            }
        }
    }
    double area = 0;
    for (size_t i = 0; i < hull.size(); ++i) area += cross(Point{0, 0}, hull[i], hull[(i + 1) % hull.size()]) / 2;
    double extent = 0;
    for (const Point& p : hull) extent = std::max(extent, distance(p, hull[0]));
    // The area must exceed 1e-4 square metres or the rounding allowance for the shape's size,
    // whichever is larger: a 9 mm square has 0.000081 and is refused.
    if (hull.size() < 3 || area <= std::max(1e-4, slack * extent * static_cast<double>(hull.size()))) {
        why = "a degenerate polygon (its points lie on a line or on top of each other)";
        return std::nullopt;
    }
    std::vector<b2Vec2> outline;
    for (const Point& p : hull) outline.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return outline;
}

// ---- The file's keys, each required and of its kind.

class ShapeFileReader {
public:
    explicit ShapeFileReader(std::string path) : _path(std::move(path)) {}

    bool read(const ValueMap& root, float& ptmRatio, std::map<std::string, PhysicsLoader::BodyRecord>& shapes) {
        const ValueMap* metadata = map(root, "metadata");
        const ValueMap* bodies = map(root, "bodies");
        if (!metadata || !bodies || !number(*metadata, "format")) return false;
        std::optional<double> ratio = number(*metadata, "ptm_ratio");
        if (!ratio) return false;
        // The negated test also refuses NaN; the cast refuses a ratio too large for float.
        if (!(*ratio > 0) || !std::isfinite(static_cast<float>(*ratio))) return fail("\"ptm_ratio\" is not a positive number");
        // Set before any body is read, since pointValue and the circle's radius divide by it.
        _ptmRatio = *ratio;
        // In name order: the first fault reported is the same on every machine.
        std::map<std::string, const Value*> ordered;
        for (const auto& [name, body] : *bodies) ordered.emplace(name, &body);
        for (const auto& [name, body] : ordered) {
            _shape = name;
            if (body->getType() != Value::Type::MAP) return fail("the shape is not a dictionary");
            std::optional<PhysicsLoader::BodyRecord> record = readBody(body->asValueMap());
            if (!record) return false;
            shapes.insert_or_assign(name, std::move(*record));
        }
        // Written only on success. The shapes map, in contrast, may be half filled after a
        // failure, so the caller has to throw it away.
        ptmRatio = static_cast<float>(*ratio);
        return true;
    }

    // Logs the first fault only: the reading stops there, though some checks still run.
    bool fail(const std::string& why) {
        if (_failed) return false;
        _failed = true;
        engine::logFormat(engine::LogPriority::Debug, kTag, "addShapesWithFile: %s%s%s: %s; nothing loaded",
                          _path.c_str(), _shape.empty() ? "" : ", shape ", _shape.c_str(), why.c_str());
        return false;
    }

private:
    std::optional<PhysicsLoader::BodyRecord> readBody(const ValueMap& body) {
        PhysicsLoader::BodyRecord record;
        std::optional<engine::Vec2> anchor = point(body, "anchorpoint", 1);
        const ValueVector* fixtures = array(body, "fixtures");
        if (!anchor || !fixtures) return std::nullopt;
        record.anchorPoint = *anchor;
        for (const Value& fixture : *fixtures) {
            if (fixture.getType() != Value::Type::MAP) return fail("a fixture is not a dictionary"), std::nullopt;
            if (!readFixture(fixture.asValueMap(), record.fixtures)) return std::nullopt;
        }
        return record;
    }

    // Adds one record for each polygon, or one for a circle, so an empty polygon list adds none.
    // Any other type still needs the common keys but adds nothing.
    bool readFixture(const ValueMap& f, std::vector<PhysicsLoader::FixtureRecord>& out) {
        // All nine lookups run before the test, and fail logs just the first fault, so their order
        // decides which one is reported.
        std::optional<double> category = number(f, "filter_categoryBits");
        std::optional<double> mask = number(f, "filter_maskBits");
        std::optional<double> group = number(f, "filter_groupIndex");
        std::optional<double> friction = number(f, "friction");
        std::optional<double> density = number(f, "density");
        std::optional<double> restitution = number(f, "restitution");
        const Value* sensor = present(f, "isSensor");
        const Value* callback = present(f, "userdataCbValue");
        const Value* type = present(f, "fixture_type");
        if (!category || !mask || !group || !friction || !density || !restitution || !sensor || !callback || !type)
            return false;
        if (!finite(*friction) || !finite(*restitution) || !finite(*density) || *density < 0)
            return fail("friction, density and restitution must be numbers, the density not negative");

        b2FixtureDef def;
        def.friction = static_cast<float>(*friction);
        def.density = static_cast<float>(*density);
        def.restitution = static_cast<float>(*restitution);
        def.isSensor = sensor->asBool();
        // The filter fields are 16 bits wide; the file's integers are taken modulo 2^16.
        def.filter.categoryBits = static_cast<uint16_t>(Value(*category).asInt());
        def.filter.maskBits = static_cast<uint16_t>(Value(*mask).asInt());
        // The group is signed: 65535 wraps to -1, and Box2D never lets fixtures that share a
        // negative group collide.
        def.filter.groupIndex = static_cast<int16_t>(Value(*group).asInt());
        const int callbackValue = callback->asInt();  // an empty value gives 0

        auto add = [&](std::unique_ptr<b2Shape> shape) {
            PhysicsLoader::FixtureRecord& record = out.emplace_back();
            // The definition is copied first, as it would overwrite the shape pointer with its own
            // null. The pointer targets the heap shape, not the record, so it survives the vector
            // growing and the record moving into the map.
            record.fixture = def;
            record.shape = std::move(shape);
            record.fixture.shape = record.shape.get();
            record.callbackValue = callbackValue;
        };
        const std::string kind = type->asString();
        if (kind == "POLYGON") {
            const ValueVector* polygons = array(f, "polygons");
            if (!polygons) return false;
            for (const Value& polygon : *polygons) {
                if (polygon.getType() != Value::Type::VECTOR) return fail("a polygon is not an array");
                std::vector<b2Vec2> points;
                for (const Value& p : polygon.asValueVector()) {
                    std::optional<engine::Vec2> v = pointValue(p, "a polygon point", _ptmRatio);
                    if (!v) return false;
                    points.emplace_back(v->x, v->y);
                }
                std::string why;
                // The outline may have fewer points than the file's and start at another corner;
                // Set runs only on one that passed.
                std::optional<std::vector<b2Vec2>> outline = convexOutline(points, why);
                if (!outline) return fail(why);
                auto shape = std::make_unique<b2PolygonShape>();
                shape->Set(outline->data(), static_cast<int32>(outline->size()));
                add(std::move(shape));
            }
        } else if (kind == "CIRCLE") {
            const ValueMap* circle = map(f, "circle");
            if (!circle) return false;
            std::optional<double> radius = number(*circle, "radius");
            std::optional<engine::Vec2> centre = point(*circle, "position", _ptmRatio);
            if (!radius || !centre) return false;
            // A radius of 64 at 32 units per metre is 2 metres. Zero passes; the negated test
            // below refuses NaN along with negatives.
            const double r = *radius / _ptmRatio;
            if (!(r >= 0) || r > PhysicsLoader::kMaxCoordinate) return fail("the circle's radius is not a usable length");
            auto shape = std::make_unique<b2CircleShape>();
            shape->m_radius = static_cast<float>(r);
            shape->m_p.Set(centre->x, centre->y);
            add(std::move(shape));
        }
        return true;
    }

    // Tests the value as a float, the width it is stored in: 1e39 is finite as a double but not
    // here.
    static bool finite(double v) { return std::isfinite(static_cast<float>(v)); }

    const Value* present(const ValueMap& m, const char* key) {
        auto it = m.find(key);
        if (it == m.end()) return fail(std::string("no \"") + key + "\""), nullptr;
        return &it->second;
    }
    const ValueMap* map(const ValueMap& m, const char* key) {
        const Value* v = present(m, key);
        if (v && v->getType() != Value::Type::MAP) return fail(std::string("\"") + key + "\" is not a dictionary"), nullptr;
        return v ? &v->asValueMap() : nullptr;
    }
    const ValueVector* array(const ValueMap& m, const char* key) {
        const Value* v = present(m, key);
        if (v && v->getType() != Value::Type::VECTOR) return fail(std::string("\"") + key + "\" is not an array"), nullptr;
        return v ? &v->asValueVector() : nullptr;
    }
    // Strings are refused, not converted. The comma in the default case matters: returning fail's
    // false by itself would become a present 0 instead of an empty optional.
    std::optional<double> number(const ValueMap& m, const char* key) {
        const Value* v = present(m, key);
        if (!v) return std::nullopt;
        switch (v->getType()) {
            case Value::Type::BYTE:
            case Value::Type::INTEGER:
            case Value::Type::UNSIGNED:
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE: return v->asDouble();
            default: return fail(std::string("\"") + key + "\" is not a number"), std::nullopt;
        }
    }
    std::optional<engine::Vec2> point(const ValueMap& m, const char* key, double divisor) {
        const Value* v = present(m, key);
        return v ? pointValue(*v, (std::string("\"") + key + "\"").c_str(), divisor) : std::nullopt;
    }
    // A point string "{x,y}" divided by divisor, inside the usable range.
    std::optional<engine::Vec2> pointValue(const Value& v, const char* what, double divisor) {
        if (v.getType() != Value::Type::STRING) return fail(std::string(what) + " is not a point string"), std::nullopt;
        engine::Vec2 p = engine::PointFromString(v.asString());
        // "{64,32}" with divisor 32 gives (2,1). The range is tested on the scaled values, and the
        // negated comparison also refuses NaN.
        const double x = p.x / divisor, y = p.y / divisor;
        if (!(std::fabs(x) <= PhysicsLoader::kMaxCoordinate && std::fabs(y) <= PhysicsLoader::kMaxCoordinate))
            return fail(std::string(what) + " lies outside the usable range"), std::nullopt;
        return engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    }

    std::string _path;
    std::string _shape;
    double _ptmRatio = 1;
    bool _failed = false;
};

}  // namespace

PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader* instance = new PhysicsLoader();  // lives for the whole process
    return instance;
}

bool PhysicsLoader::addShapesWithFile(const std::string& path) {
    auto* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    ShapeFileReader reader(path);
    if (fullPath.empty() || !files->isFileExist(fullPath)) return reader.fail("no such file");
    bool ok = false;
    Value root = engine::PropertyList::valueFromString(files->getStringFromFile(fullPath), &ok);
    if (!ok || root.getType() != Value::Type::MAP) return reader.fail("not a property-list dictionary");
    // Read into a side map first, so that a fault anywhere leaves the loaded shapes as they were.
    std::map<std::string, BodyRecord> loaded;
    float ratio = 0;
    if (!reader.read(root.asValueMap(), ratio, loaded)) return false;
    // Shapes from earlier files stay and are already in metres by their own ratio; this value
    // describes only the latest file.
    _ptmRatio = ratio;
    for (auto& [name, record] : loaded) _shapes.insert_or_assign(name, std::move(record));
    return true;
}

PhysicsLoader::BodyRecord* PhysicsLoader::find(const std::string& shape, const char* caller) {
    auto it = _shapes.find(shape);
    if (it != _shapes.end()) return &it->second;
    engine::logFormat(engine::LogPriority::Debug, kTag, "%s: no shape \"%s\" is loaded", caller, shape.c_str());
    return nullptr;
}

const PhysicsLoader::BodyRecord* PhysicsLoader::findShape(const std::string& shape) const {
    auto it = _shapes.find(shape);
    return it == _shapes.end() ? nullptr : &it->second;
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& shape, uint16_t categoryBits,
                                      uint16_t maskBits, int16_t groupIndex) {
    BodyRecord* record = find(shape, __func__);
    if (!record) return;
    for (FixtureRecord& f : record->fixtures) {
        // Each call overwrites the stored filters before fixtures are made, even when body is
        // null, so a later addFixturesToBodyWithFilter uses these values instead of the file's.
        f.fixture.filter.categoryBits = categoryBits;
        f.fixture.filter.maskBits = maskBits;
        f.fixture.filter.groupIndex = groupIndex;
    }
    addFixturesToBodyWithFilter(body, shape);
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& shape) {
    BodyRecord* record = find(shape, __func__);
    if (!record || !body) return;
    // Box2D clones the shape of each definition, so replacing or dropping the record later leaves
    // bodies already built as they are.
    for (const FixtureRecord& f : record->fixtures) body->CreateFixture(&f.fixture);
}

engine::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& shape) {
    const BodyRecord* record = find(shape, __func__);
    return record ? record->anchorPoint : engine::Vec2::ZERO;
}

// The ratio keeps its last value; record pointers obtained from findShape dangle from here on.
void PhysicsLoader::reset() { _shapes.clear(); }
