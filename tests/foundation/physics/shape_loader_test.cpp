// The shape loader: what a shape file gives, how records are kept and replaced, and the files it
// refuses whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTest.h"
#include "engine/platform/FileUtils.h"
#include "support/LogCapture.h"

namespace physics_test {
namespace {

using engine::Vec2;

// Checks what PhysicsLoader makes of a shape file: records in metres under the shapes' names, or
// nothing at all when any part is faulty. Valid data comes from plists among the test data, while
// write() builds small files around a single fixture so that a test can spoil one value. Results
// are read through findShape() or by putting the fixtures on a body from newBody(). The loader is
// a singleton whose records and ratio carry over from one load to the next, which the replacement
// and failure tests depend on and the base fixture clears around each test.
class ShapeLoader : public PhysicsTest {
protected:
    // The process id keeps test processes running side by side from writing into one another's
    // directory, which must exist before write() is called.
    void SetUp() override {
        PhysicsTest::SetUp();
        _dir = ::testing::TempDir() + "shape_loader_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(_dir);
        PhysicsTest::TearDown();
    }

    // A body of its own world, for fixtures to land on.
    b2Body* newBody() {
        // A default definition gives a static body at the origin, enough to carry fixtures. The
        // world owns it, so callers never free it.
        b2BodyDef def;
        return _world.CreateBody(&def);
    }

    // A shape file of one shape "bad" with one fixture: the fixture's keys as given (value XML),
    // after the valid ones, which an empty value removes.
    std::string write(const std::string& name, std::map<std::string, std::string> keys, const std::string& ptm = "<real>32</real>") {
        // The defaults make a valid right triangle with legs of 32 points, one metre at the
        // default ratio. A test overrides only what it is about, so a refusal has a single cause.
        std::map<std::string, std::string> fixture = {
            {"density", "<real>1</real>"}, {"friction", "<real>0</real>"}, {"restitution", "<real>0</real>"},
            {"filter_categoryBits", "<integer>1</integer>"}, {"filter_maskBits", "<integer>65535</integer>"},
            {"filter_groupIndex", "<integer>0</integer>"}, {"isSensor", "<false/>"},
            {"userdataCbValue", "<integer>0</integer>"}, {"fixture_type", "<string>POLYGON</string>"},
            {"polygons", polygon({"{0,0}", "{32,0}", "{0,32}"})}};
        // A value replaces a default or adds a key that has none, as "circle" does; an empty one
        // takes the key out, which is how a missing key is written.
        for (auto& [key, value] : keys) {
            if (value.empty()) fixture.erase(key);
            else fixture[key] = value;
        }
        // The ratio goes in as raw XML, so a caller can change its element type as well as its
        // number.
        std::string text = "<plist><dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                           "<key>ptm_ratio</key>" + ptm + "</dict><key>bodies</key><dict><key>bad</key><dict>"
                           "<key>anchorpoint</key><string>{0,0}</string><key>fixtures</key><array><dict>";
        for (const auto& [key, value] : fixture) text += "<key>" + key + "</key>" + value;
        text += "</dict></array></dict></dict></dict></plist>";
        return writeText(name, text);
    }
    std::string writeText(const std::string& name, const std::string& text) {
        std::string path = _dir + name;
        engine::FileUtils::getInstance()->writeStringToFile(text, path);
        // Tests write several files under one name, so cached entries are dropped after each write
        // and before the loader opens the path.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        return path;
    }
    // The outer array is the list of polygons and the inner one the points of a single polygon;
    // the points are not checked, so bad ones can be written too.
    static std::string polygon(const std::vector<std::string>& points) {
        std::string text = "<array><array>";
        for (const auto& p : points) text += "<string>" + p + "</string>";
        return text + "</array></array>";
    }

    PhysicsLoader* loader = PhysicsLoader::getInstance();

private:
    // Box2D clones a shape when it makes a fixture, so bodies here stay valid after TearDown()
    // resets the loader's records.
    b2World _world{b2Vec2(0, 0)};
    std::string _dir;
};

TEST_F(ShapeLoader, ReadsEveryFixtureInFileOrder) {
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
    EXPECT_EQ(loader->getAnchorPointForShape("03"), Vec2(0.5f, 0.25f));
    const PhysicsLoader::BodyRecord* ground = loader->findShape("03");
    // ASSERT, since a missing record would be dereferenced on the next line.
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->fixtures.size(), 3u);  // two polygons, one circle; the chain adds nothing

    // Each polygon is its own record with the fixture's values, in metres.
    for (int i = 0; i < 2; ++i) {
        const PhysicsLoader::FixtureRecord& f = ground->fixtures[static_cast<size_t>(i)];
        // The Box2D definition holds only a plain pointer to the shape, while the record owns it.
        // The two must still match after records have been moved into their container, or fixtures
        // would be made from a wrong or freed shape.
        EXPECT_EQ(f.fixture.shape, f.shape.get());
        ASSERT_EQ(f.shape->GetType(), b2Shape::e_polygon);
        EXPECT_FLOAT_EQ(f.fixture.friction, 0.5f);
        EXPECT_FLOAT_EQ(f.fixture.density, 2);
        EXPECT_FLOAT_EQ(f.fixture.restitution, 0.25f);
        EXPECT_FALSE(f.fixture.isSensor);
        EXPECT_EQ(f.fixture.filter.categoryBits, 4);
        EXPECT_EQ(f.fixture.filter.maskBits, 0xFFFF);
        EXPECT_EQ(f.fixture.filter.groupIndex, -1);
        // The file's callback number is kept beside the definition and not in the fixture's user
        // data, which stays zero.
        EXPECT_EQ(f.callbackValue, 7);
        EXPECT_EQ(f.fixture.userData.pointer, 0u);
    }
    const auto* floor = static_cast<const b2PolygonShape*>(ground->fixtures[0].shape.get());
    ASSERT_EQ(floor->m_count, 4);
    b2AABB bounds;
    b2Transform identity;
    identity.SetIdentity();
    floor->ComputeAABB(&bounds, identity, 0);
    // Bounds are compared because Box2D may reorder the corners. They include the polygon's skin
    // of about 0.01, hence the tolerance.
    EXPECT_NEAR(bounds.lowerBound.x, -10, 0.02f);
    EXPECT_NEAR(bounds.upperBound.y, -4, 0.02f);

    const PhysicsLoader::FixtureRecord& ring = ground->fixtures[2];
    ASSERT_EQ(ring.shape->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(ring.shape->m_radius, 0.5f);
    // The circle's centre is an offset from the body's origin, in metres like the polygons'
    // points.
    EXPECT_EQ(static_cast<const b2CircleShape*>(ring.shape.get())->m_p, b2Vec2(2, -1));
    EXPECT_TRUE(ring.fixture.isSensor);
    EXPECT_EQ(ring.callbackValue, 0);  // an empty value
    EXPECT_EQ(ring.fixture.filter.categoryBits, 8);
}

TEST_F(ShapeLoader, TwoPolygonsGiveTwoEqualFixtures) {
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    b2Body* body = newBody();
    // This call uses the filter held in the record and takes none from the caller.
    loader->addFixturesToBodyWithFilter(body, "03");
    std::vector<b2Fixture*> polygons;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (f->GetType() == b2Shape::e_polygon) polygons.push_back(f);
    // The circle is left out above, and the size is asserted before indexing. The list runs newest
    // first, which does not matter when the two are compared for equality.
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->GetFriction(), polygons[1]->GetFriction());
    EXPECT_EQ(polygons[0]->GetDensity(), polygons[1]->GetDensity());
    EXPECT_EQ(polygons[0]->GetRestitution(), polygons[1]->GetRestitution());
    EXPECT_EQ(polygons[0]->GetFilterData().categoryBits, polygons[1]->GetFilterData().categoryBits);
    EXPECT_EQ(polygons[0]->GetFilterData().maskBits, polygons[1]->GetFilterData().maskBits);
    EXPECT_EQ(polygons[0]->GetFilterData().groupIndex, polygons[1]->GetFilterData().groupIndex);
    // Equal values could both be Box2D's defaults; the file's category 4 shows they were really
    // read.
    EXPECT_EQ(polygons[0]->GetFilterData().categoryBits, 4);
}

TEST_F(ShapeLoader, FilterWrittenByAddFixturesToBodyStays) {
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    // The filter passed here is written into the shared record as well as onto the body, so it
    // replaces the file's 4 and 8 for every later user of "03" until the record is replaced or
    // reset.
    loader->addFixturesToBody(newBody(), "03", 2, 0x00F0, -3);
    b2Body* later = newBody();
    loader->addFixturesToBodyWithFilter(later, "03");
    int count = 0;
    for (b2Fixture* f = later->GetFixtureList(); f; f = f->GetNext(), ++count) {
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        EXPECT_EQ(f->GetFilterData().maskBits, 0x00F0);
        EXPECT_EQ(f->GetFilterData().groupIndex, -3);
    }
    // Without the count, a body with no fixtures would pass the loop unseen.
    EXPECT_EQ(count, 3);
}

TEST_F(ShapeLoader, LoadingAgainKeepsOneRecordPerNameAndTheLaterFileWins) {
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    // Appending instead of replacing would give 6 and 2 here, and each body would get its fixtures
    // twice.
    EXPECT_EQ(loader->findShape("03")->fixtures.size(), 3u);
    EXPECT_EQ(loader->findShape("peg")->fixtures.size(), 1u);

    // A file with a shape of the same name replaces it; the other shapes stay.
    std::string other = writeText("peg.plist",
        "<plist><dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>"
        "<real>64</real></dict><key>bodies</key><dict><key>peg</key><dict><key>anchorpoint</key>"
        "<string>{1,0}</string><key>fixtures</key><array/></dict></dict></dict></plist>");
    ASSERT_TRUE(loader->addShapesWithFile(other));
    // The loader keeps one ratio, that of the last file loaded. Shapes from earlier files are
    // already in metres, so the new ratio does not rescale them.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 64);
    EXPECT_EQ(loader->getAnchorPointForShape("peg"), Vec2(1, 0));
    EXPECT_TRUE(loader->findShape("peg")->fixtures.empty());
    EXPECT_EQ(loader->findShape("03")->fixtures.size(), 3u);
}

TEST_F(ShapeLoader, PolygonPointsAreDividedByTheFilesRatio) {
    // The ratio may be written as an integer element as well as a real one.
    ASSERT_TRUE(loader->addShapesWithFile(write("ratio.plist", {}, "<integer>16</integer>")));
    const auto* triangle = static_cast<const b2PolygonShape*>(loader->findShape("bad")->fixtures[0].shape.get());
    ASSERT_EQ(triangle->m_count, 3);
    float maxX = 0;
    // Box2D builds its own hull and chooses the first corner, so the largest x is searched for
    // instead of read at a fixed index: 32 / 16 = 2 metres.
    for (int i = 0; i < 3; ++i) maxX = std::max(maxX, triangle->m_vertices[i].x);
    EXPECT_FLOAT_EQ(maxX, 2);
}

// The edges of what a file may hold: eight corners, a circle of no size, the widest filters, a
// shape without fixtures.
TEST_F(ShapeLoader, TakesTheLimitsOfTheFormat) {
    ASSERT_TRUE(loader->addShapesWithFile(std::string(CLINIC_TEST_DATA_DIR) + "/foundation/physics/limits.plist"));
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 64);
    const PhysicsLoader::BodyRecord* octagon = loader->findShape("octagon");
    ASSERT_NE(octagon, nullptr);
    ASSERT_EQ(octagon->fixtures.size(), 2u);
    const auto* polygon = static_cast<const b2PolygonShape*>(octagon->fixtures[0].shape.get());
    // Eight is Box2D's default limit of corners in a polygon.
    EXPECT_EQ(polygon->m_count, 8);
    EXPECT_NEAR(polygon->m_vertices[0].Length(), 1, 1e-4f);
    EXPECT_EQ(octagon->fixtures[0].fixture.filter.categoryBits, 0xFFFF);
    // The lowest value of the signed 16-bit group index; together with category 0xFFFF it shows
    // that neither field is narrowed or clamped on the way.
    EXPECT_EQ(octagon->fixtures[0].fixture.filter.groupIndex, -32768);
    EXPECT_EQ(octagon->fixtures[0].callbackValue, -5);
    // A radius of zero is accepted; only a negative one is refused.
    EXPECT_FLOAT_EQ(octagon->fixtures[1].shape->m_radius, 0);
    // A shape without fixtures is a real record, distinct from an unknown name, for which
    // findShape() returns null.
    ASSERT_NE(loader->findShape("empty"), nullptr);
    EXPECT_TRUE(loader->findShape("empty")->fixtures.empty());

    b2Body* body = newBody();
    loader->addFixturesToBodyWithFilter(body, "octagon");
    loader->addFixturesToBodyWithFilter(body, "empty");
    int count = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++count;
    // Both fixtures come from the octagon. Adding the empty shape to the same body leaves them
    // alone and adds none.
    EXPECT_EQ(count, 2);
}

// A faulty file loads nothing (what was loaded before stays as it was) and says why, instead of
// tripping the physics library's assertions later.
TEST_F(ShapeLoader, FaultyFilesLoadNothingAndLog) {
    // The keys are changes to the valid fixture, the ratio is raw XML, and the last field is a
    // part of the message that tells this refusal from the others.
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* ptm;
        const char* logged;
    };
    // Each entry breaks one thing. The degenerate ones have enough points but enclose no usable
    // area: 0.01 points are about 0.0003 metres, closer than Box2D keeps two corners apart, and
    // the sliver rises 0.00001 points over a base of 320. The not-a-number and far-away points
    // must be caught by a range check, since they would spoil the hull calculation.
    const std::vector<Case> cases = {
        {"nine points", {{"polygons", polygon({"{0,0}", "{10,0}", "{20,5}", "{25,15}", "{20,25}", "{10,30}",
                                                "{0,30}", "{-5,20}", "{-5,10}"})}}, "<real>32</real>",
         "a polygon of 9 points"},
        {"two points", {{"polygons", polygon({"{0,0}", "{32,0}"})}}, "<real>32</real>", "a polygon of 2 points"},
        {"no points", {{"polygons", "<array><array/></array>"}}, "<real>32</real>", "a polygon of 0 points"},
        {"on a line", {{"polygons", polygon({"{0,0}", "{16,16}", "{32,32}", "{48,48}"})}}, "<real>32</real>",
         "degenerate"},
        {"on top of each other", {{"polygons", polygon({"{0,0}", "{0.01,0}", "{0,0.01}"})}}, "<real>32</real>",
         "degenerate"},
        {"a sliver", {{"polygons", polygon({"{0,0}", "{320,0}", "{160,0.00001}"})}}, "<real>32</real>",
         "degenerate"},
        {"far away", {{"polygons", polygon({"{0,0}", "{1e9,0}", "{0,32}"})}}, "<real>32</real>", "usable range"},
        {"not a number", {{"polygons", polygon({"{0,0}", "{nan,0}", "{0,32}"})}}, "<real>32</real>", "usable range"},
        {"no density", {{"density", ""}}, "<real>32</real>", "no \"density\""},
        {"negative density", {{"density", "<real>-1</real>"}}, "<real>32</real>", "density not negative"},
        {"text friction", {{"friction", "<string>x</string>"}}, "<real>32</real>", "\"friction\" is not a number"},
        {"polygons not an array", {{"polygons", "<string>{0,0}</string>"}}, "<real>32</real>",
         "\"polygons\" is not an array"},
        {"no circle", {{"fixture_type", "<string>CIRCLE</string>"}}, "<real>32</real>", "no \"circle\""},
        {"negative radius", {{"fixture_type", "<string>CIRCLE</string>"},
                             {"circle", "<dict><key>radius</key><real>-1</real><key>position</key>"
                                        "<string>{0,0}</string></dict>"}}, "<real>32</real>", "radius"},
        {"zero ratio", {}, "<real>0</real>", "\"ptm_ratio\" is not a positive number"},
        {"text ratio", {}, "<string>32</string>", "\"ptm_ratio\" is not a number"},
    };
    // A good file goes first, so that each refusal can be shown to leave its shapes and ratio in
    // place.
    ASSERT_TRUE(loader->addShapesWithFile(kShapes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier message from satisfying this one.
        testing_support::LogCapture log;
        std::string path = write("bad.plist", c.keys, c.ptm);
        EXPECT_FALSE(loader->addShapesWithFile(path));
        // On failure the last logged message is printed, which shows the reason the loader gave
        // instead.
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().back().message);
        EXPECT_TRUE(log.contains("nothing loaded"));
        // The faulty shape must not be left behind half read, even though its anchor point and
        // other keys were valid.
        EXPECT_EQ(loader->findShape("bad"), nullptr);
        EXPECT_EQ(loader->findShape("03")->fixtures.size(), 3u);
        EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
    }

    // From no text at all to a well-formed plist with the wrong root or with neither metadata nor
    // bodies: each stops the load before a fixture is reached.
    for (const char* text : {"", "not a plist", "<plist><array/></plist>", "<plist><dict/></plist>"}) {
        SCOPED_TRACE(text);
        testing_support::LogCapture log;
        EXPECT_FALSE(loader->addShapesWithFile(writeText("broken.plist", text)));
        EXPECT_TRUE(log.contains("nothing loaded"));
    }
    testing_support::LogCapture log;
    EXPECT_FALSE(loader->addShapesWithFile("game/box2d/missing.plist"));
    // The message names the path, so a missing file can be told from one that exists but is
    // broken.
    EXPECT_TRUE(log.contains("game/box2d/missing.plist: no such file"));
    EXPECT_EQ(loader->findShape("03")->fixtures.size(), 3u);
}

// The cleaned outline keeps the polygon: collinear and doubled points go, the corners stay.
TEST_F(ShapeLoader, CollinearAndDoubledPointsAreDropped) {
    // Six points go in: (16,0) lies on the bottom edge and (32,32) comes twice, which leaves four
    // corners of a square one metre wide.
    ASSERT_TRUE(loader->addShapesWithFile(
        write("square.plist", {{"polygons", polygon({"{0,0}", "{16,0}", "{32,0}", "{32,32}", "{32,32}", "{0,32}"})}})));
    const auto* square = static_cast<const b2PolygonShape*>(loader->findShape("bad")->fixtures[0].shape.get());
    EXPECT_EQ(square->m_count, 4);
    // The centroid shows that the right points went: had a corner been lost, the remaining
    // triangle's centre would not be at (0.5, 0.5).
    EXPECT_NEAR(square->m_centroid.x, 0.5f, 1e-5f);
    EXPECT_NEAR(square->m_centroid.y, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace physics_test
