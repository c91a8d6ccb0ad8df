// Bezier path files: sampled points, move-along actions and the kept copy of a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using engine::Vec2;

namespace {

// Point 0 at (0, 0) leaves upwards, point 1 at (100, 0) is entered from above: the segment's
// middle is (50, 75). Point 2 is a bare position (its handles on it).
constexpr const char* kPath = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>points</key><array>
    <string>{-5,-5}|{0,0}|{0,100}</string>
    <string>{100,100}|{100,0}|{200,0}</string>
    <string>{300,0}</string>
  </array>
  <key>curves</key><array>
    <string>0,1</string>
    <string>1,2,0</string>
    <string>0,7,1</string>
    <string></string>
  </array>
</dict></plist>
)";

// Gives each test an emptied directory and no kept files. Several tests write the same
// "path.plist", so a copy kept from an earlier test would otherwise be read in place of the new
// text.
class BezierPlistTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        _dir = std::filesystem::temp_directory_path() / ("qxbezier_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
        QXUtils::purgeBezierPlistCache();
    }
    void TearDown() override {
        QXUtils::purgeBezierPlistCache();
        std::filesystem::remove_all(_dir);
        EngineTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (_dir / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a reader opens it. Writing the same name again replaces the old text.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path _dir;
    testing_support::LogCapture _log;
};

void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, const char* what) {
    // Stops before the loop when the sizes differ, which would otherwise index past the shorter
    // list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << what << " point " << i;
    }
}

}  // namespace

TEST(QXBezierPointText, PositionsInOrder) {
    std::vector<Vec2> p = QXUtils::getPointVector("{1,2}|{3.5,-4}|{5,6}");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1], Vec2(3.5f, -4));
    EXPECT_EQ(QXUtils::getPointVector("{7,8}").size(), 1u);
    EXPECT_TRUE(QXUtils::getPointVector("").empty());
}

// A segment is a cubic curve from one point's leaving handle to the next one's entering handle. In
// the middle the weights are 1/8, 3/8, 3/8, 1/8, so curve 0 gives x = 0 + 0 + 37.5 + 12.5 = 50 and
// y = 0 + 37.5 + 37.5 + 0 = 75.
TEST_F(BezierPlistTest, SampledCurvesFollowTheirPoints) {
    std::string file = write("path.plist", kPath);
    // Two samples a segment plus the start: one segment gives 3 points and two give 5, the shared
    // joint being listed once.
    auto curves = QXUtils::readBezierPonitsFromPlist(file, 2);
    ASSERT_EQ(curves.size(), 4u);
    expectPoints(curves[0], {{0, 0}, {50, 75}, {100, 0}}, "curve 0");
    // 1 -> 2 -> 0: the bare point's handles lie on it.
    expectPoints(curves[1], {{100, 0}, {237.5f, 0}, {300, 0}, {148.125f, -1.875f}, {0, 0}}, "curve 1");
    expectPoints(curves[2], curves[0], "a curve naming a point the file lacks keeps the others");
    // A curve without points keeps its place as an empty list, so indexes still match the file.
    EXPECT_TRUE(curves[3].empty());

    // No fewer than one sample a segment.
    expectPoints(QXUtils::readBezierPonitsFromPlist(file, 0)[0], {{0, 0}, {100, 0}}, "one sample");
}

TEST_F(BezierPlistTest, ActionsMoveANodeAlongTheCurve) {
    std::string file = write("path.plist", kPath);
    auto curves = QXUtils::readBezierActionPlist(file, 1.0f);
    ASSERT_EQ(curves.size(), 4u);
    // A curve of n points gives n actions: one placing and n - 1 moves, hence 2 here and 3 for the
    // next curve.
    ASSERT_EQ(curves[0].size(), 2u);  // the placing, then one segment
    EXPECT_EQ(curves[1].size(), 3u);
    EXPECT_TRUE(curves[3].empty());

    engine::Scene* scene = runEmptyScene();
    engine::Node* node = engine::Node::create();
    // Far off the curve, so the node can reach the middle only if the first action really places
    // it at the start.
    node->setPosition(Vec2(999, 999));
    scene->addChild(node);
    std::vector<engine::FiniteTimeAction*> steps;
    // The sequence takes plain pointers while curves still owns the actions, so curves must stay
    // alive while it is built.
    for (const auto& action : curves[0]) steps.push_back(action.get());
    node->runAction(engine::Sequence::create(steps));
    testing_support::stepSeconds(0.5f);
    // Time advances in steps, so halfway is only roughly (50, 75); the end position below is
    // compared exactly.
    EXPECT_NEAR(node->getPosition().x, 50, 3);
    EXPECT_NEAR(node->getPosition().y, 75, 3);
    // 0.5 + 0.6 = 1.1 s runs past the one second of the move, which must stop on the last point.
    testing_support::stepSeconds(0.6f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(BezierPlistTest, FilesAreKeptOnceRead) {
    std::string file = write("path.plist", kPath);
    const QXBezierPath* path = QXUtils::preReadBezierPlist(file);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->points.size(), 3u);
    // The index 7 is dropped while the file is read, so "0,7,1" is already kept as 0, 1.
    EXPECT_EQ(path->curves[2], (std::vector<int>{0, 1}));

    // Rewritten on disk: the kept copy is what is read until the copies are dropped.
    write("path.plist", "<plist><dict><key>points</key><array><string>{1,1}</string></array></dict></plist>");
    // Compares addresses: the second read hands back the same kept object.
    EXPECT_EQ(QXUtils::preReadBezierPlist(file), path);
    EXPECT_EQ(QXUtils::readBezierPonitsFromPlist(file, 4).size(), 4u);
    // Ends the life of the copy that path points to, so path is not used after this.
    QXUtils::purgeBezierPlistCache();
    const QXBezierPath* reread = QXUtils::preReadBezierPlist(file);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->points.size(), 1u);
    // A file without curves is accepted with an empty list, whereas one without points is refused.
    EXPECT_TRUE(reread->curves.empty());
}

// A missing file, one without points and one cut off inside a tag all fail quietly: the reader
// returns null and the two functions built on curves return empty lists.
TEST_F(BezierPlistTest, UnreadableFilesGiveNothing) {
    EXPECT_EQ(QXUtils::preReadBezierPlist((_dir / "missing.plist").string()), nullptr);
    std::string noPoints = write("nopoints.plist", "<plist><dict><key>curves</key><array/></dict></plist>");
    EXPECT_EQ(QXUtils::preReadBezierPlist(noPoints), nullptr);
    std::string broken = write("broken.plist", "<plist><dict><key>points</key><arr");
    EXPECT_TRUE(QXUtils::readBezierPonitsFromPlist(broken, 3).empty());
    EXPECT_TRUE(QXUtils::readBezierActionPlist(broken, 1).empty());
}
