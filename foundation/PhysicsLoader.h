#pragma once
// Outline shapes for physics bodies, read from shape files (XML property lists), kept by shape
// name and turned into fixtures on bodies. A process-wide singleton; main thread only.
//
// A shape file:
//     root      "metadata" {"format" integer, "ptm_ratio" real: file units per metre},
//               "bodies" {shape name: body}
//     body      "anchorpoint" "{x,y}" (0..1 of the node), "fixtures" [fixture ...]
//     fixture   "filter_categoryBits", "filter_maskBits", "filter_groupIndex" integers,
//               "friction", "density", "restitution" reals, "isSensor" boolean,
//               "userdataCbValue" integer or empty (0), "fixture_type" "POLYGON" or "CIRCLE"
//               (any other type adds no fixture), and for its type
//               "polygons" [["{x,y}" ...] ...]: one convex polygon of 3 to 8 points each, or
//               "circle" {"radius" real, "position" "{x,y}"}.
// Every coordinate and the radius are in file units and divided by the ptm ratio.
//
// A file is taken whole or not at all: a missing file, a missing key, a value of the wrong
// kind, a ptm ratio that is not a positive number, or a fixture the physics library cannot
// build (a polygon of fewer than 3 or more than 8 points, a degenerate one, a negative density or
// radius, a coordinate beyond kMaxCoordinate metres) loads nothing and logs what is wrong.
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

class PhysicsLoader {
public:
    // The fixture definition, owning its shape (the definition points at it).
    struct FixtureRecord {
        b2FixtureDef fixture;
        std::unique_ptr<b2Shape> shape;
        int callbackValue = 0;
    };
    struct BodyRecord {
        std::vector<FixtureRecord> fixtures;  // in file order
        engine::Vec2 anchorPoint;
    };

    // Beyond this many metres from the body's origin single-precision coordinates are coarser
    // than the library's weld distance, so a shape's outline would no longer be what the file says.
    static constexpr float kMaxCoordinate = 10000.0f;

    static PhysicsLoader* getInstance();

    // Loads every shape of the file (found through the engine's file lookup). A shape already
    // loaded under the same name is replaced. Returns false (and loads nothing) when the file is
    // missing or malformed.
    bool addShapesWithFile(const std::string& path);
    // Creates the named shape's fixtures on the body, in file order, with these filter values,
    // which are also written into the stored records (later calls see them). A name never loaded
    // adds nothing and logs.
    void addFixturesToBody(b2Body* body, const std::string& shape, uint16_t categoryBits, uint16_t maskBits,
                           int16_t groupIndex);
    // The same with the filter values the records hold.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& shape);
    // (0, 0), logged, for a name never loaded.
    engine::Vec2 getAnchorPointForShape(const std::string& shape);
    // Points per metre of the last file loaded.
    float getPtmRatio() const { return _ptmRatio; }
    // The stored record of a shape; null when none is loaded under the name.
    const BodyRecord* findShape(const std::string& shape) const;
    // Drops every shape of every file.
    void reset();

private:
    PhysicsLoader() = default;
    BodyRecord* find(const std::string& shape, const char* caller);

    float _ptmRatio = 0;
    std::map<std::string, BodyRecord> _shapes;
};
