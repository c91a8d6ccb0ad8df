// The bridge's static helpers, as tables of cases.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/ui/QXUtils.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "support/EngineFixture.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

namespace {

// Single precision is enough here, since the angles built from it are compared with a tolerance of
// 1e-5.
constexpr float kPi = 3.14159265f;

// Used by the clock and node tests; the others are plain tests and run without this fixture.
class QXUtilsHelpersTest : public testing_support::EngineTest {};

}  // namespace

TEST(QXUtilsText, ReplaceAndReplaceAll) {
    struct Case {
        const char *text, *from, *to, *first, *all;
    };
    // In the second row the replacement contains the text being searched for. Replacing just the
    // first "ab" gives "abab" + "ab", and replacing both gives "abab" twice; searching the
    // inserted text again would never finish.
    const Case cases[] = {
        {"aaa", "a", "b", "baa", "bbb"},
        {"abab", "ab", "abab", "ababab", "abababab"},  // the inserted text is not searched again
        {"a.b.c", ".", "", "ab.c", "abc"},
        {"hello", "x", "y", "hello", "hello"},
        {"", "a", "b", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QXUtils::replace(c.text, c.from, c.to), c.first) << c.text;
        EXPECT_EQ(QXUtils::replaceAll(c.text, c.from, c.to), c.all) << c.text;
        std::string inPlace = c.text;
        // This form edits the string itself and returns whether anything changed, so "hello" with
        // "x" must give false.
        EXPECT_EQ(QXUtils::replace(inPlace, c.from, c.to), std::string(c.text) != c.first);
    }
}

TEST(QXUtilsText, ParseIntStringNeverReadsPastTheEnd) {
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    // A piece ends at the next comma that is not its own first character. In "1,,2" the pieces are
    // "1" and ",2"; the second reads as 0, so the 2 does not appear in the result.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}},
        {"-4,5,-6", {-4, 5, -6}},
        {"10,20", {10, 20}},
        {"7,", {7}},       // a trailing comma adds nothing after it
        {"12", {12}},
        {",5", {0}},       // a piece's first character is never a separator
        {"1,,2", {1, 0}},  // nor is the character right after a comma
        {"", {}},
    };
    for (const Case& c : cases) {
        // The text is copied to a heap buffer of its exact size so a read past its end is caught.
        std::vector<char> exact(c.text, c.text + std::strlen(c.text) + 1);
        // The 99 put in beforehand shows that parsed numbers are appended and that earlier
        // contents are kept.
        std::vector<int> out{99};
        QXUtils::parseIntString(exact.data(), out);
        std::vector<int> expected{99};
        expected.insert(expected.end(), c.numbers.begin(), c.numbers.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }
    std::vector<int> out;
    QXUtils::parseIntString(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST(QXUtilsText, NumbersColoursPositionsAndPieces) {
    // The last argument is a minimum number of digits: 7 is padded to 007, while 1234 is longer
    // than 3 digits and is not cut.
    EXPECT_EQ(QXUtils::stringAddInt("img", 7, 1), "img7");
    EXPECT_EQ(QXUtils::stringAddInt("img", 7, 3), "img007");
    EXPECT_EQ(QXUtils::stringAddInt("n", 1234, 3), "n1234");
    std::string text = "key";
    QXUtils::stringAddInt(text, -5);
    EXPECT_EQ(text, "key-5");

    // The starting values of 9 reveal a failed parse: text without a comma must leave both outputs
    // as they were.
    float x = 9, y = 9;
    QXUtils::parsePositionCString("{3 4}", x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
    QXUtils::parsePositionCString("{1.5,-2}", x, y);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(QXUtils::parsePositionString("(10,20)"), Vec2(10, 20));

    EXPECT_EQ(QXUtils::parseColorString("255|128|0"), engine::Color3B(255, 128, 0));
    // Anything other than three numeric parts falls back to black as a whole; the valid parts are
    // not kept.
    EXPECT_EQ(QXUtils::parseColorString("1|2"), engine::Color3B::BLACK);
    EXPECT_EQ(QXUtils::parseColorString("1|x|3"), engine::Color3B::BLACK);

    // Each character of the second argument is a separator in its own right, and empty pieces are
    // dropped, including those at either end.
    EXPECT_EQ(QXUtils::split("a,,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(QXUtils::split(",a,", ","), (std::vector<std::string>{"a"}));

    EXPECT_TRUE(QXUtils::startWith(std::string("P00101:002"), "P001"));
    EXPECT_FALSE(QXUtils::startWith("P0", "P001"));
    EXPECT_TRUE(QXUtils::endWith("file.png", ".png"));
    // The text is shorter than the suffix here, so the comparison must not start before its
    // beginning.
    EXPECT_FALSE(QXUtils::endWith(std::string("png"), ".png"));
    EXPECT_TRUE(QXUtils::equals(std::string("a"), "a"));
    EXPECT_FALSE(QXUtils::equals(nullptr, "a"));
}

TEST(QXUtilsFiles, FileNameSuffixesAndParts) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Whatever stands between the separator and the extension is cut before the new suffix goes
    // in: "btn_a.png" becomes "btn.png" and then "btn_click.png". A name without an extension
    // comes back unchanged.
    const Case added[] = {
        {"btn.png", "btn_click.png"},
        {"btn_click.png", "btn_click.png"},     // the old suffix goes first
        {"ui/btn_a.png", "ui/btn_click.png"},
        {"ui_x/btn.png", "ui_x/btn_click.png"},  // a "_" in the folder is not a suffix
        {"noext", "noext"},
    };
    for (const Case& c : added) EXPECT_EQ(QXUtils::addFileSuffix(c.path, "_", "click"), c.expected) << c.path;
    EXPECT_EQ(QXUtils::removeFileSuffix("btn_click.png", "_"), "btn.png");
    EXPECT_EQ(QXUtils::removeFileSuffix("btn.png", "_"), "btn.png");
    EXPECT_EQ(QXUtils::addFileSuffix("a/b.png", "|", "x"), "a/b|x.png");

    EXPECT_EQ(QXUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(QXUtils::getFilePath("c.png"), "");
    EXPECT_EQ(QXUtils::getFileName("a/b/c.png"), "c.png");
    // The digits are read as decimal, so the leading zero of 012 does not make it octal.
    EXPECT_EQ(QXUtils::getFileNameNo("a/frame_012.png"), 12);
    EXPECT_EQ(QXUtils::getFileNameNo("frame_012.png"), -1);
    EXPECT_EQ(QXUtils::getFileNameNo("a/frame"), -1);
    EXPECT_EQ(QXUtils::createFileName("f", 3, 2), "f03.png");
    EXPECT_EQ(QXUtils::createFileName("f", 3, 1, ".jpg"), "f3.jpg");
    EXPECT_EQ(QXUtils::createFileNameSuffix("f", 1, 2, 2), "f01-02.png");
    // The arguments after the prefix are the count, the first number and the minimum digits: three
    // names starting at 9, which pads to 09 and then grows naturally to 10 and 11.
    EXPECT_EQ(QXUtils::createFileList("a", 3, 9, 2), (std::vector<std::string>{"a09.png", "a10.png", "a11.png"}));
}

TEST(QXUtilsFiles, CopyAndWritableFolders) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The file helper is a shared instance, so its old path is saved here and put back at the end.
    // The checks in between do not stop the test when they fail, so the restoring line is still
    // reached.
    const std::string oldWritable = files->getWritablePath();
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::string root = testing::TempDir() + "qxutils_" + std::to_string(::getpid()) + "/";
    files->createDirectory(root);
    files->setWritablePath(root);
    std::string folder = QXUtils::getWritableFolderPath("pictures/2026");
    EXPECT_EQ(folder, root + "pictures/2026/");
    EXPECT_TRUE(engine::FileUtils::getInstance()->isDirectoryExist(folder));

    std::string from = folder + "a.bin", to = folder + "b.bin";
    // The length is given explicitly because the zero byte would otherwise end the string after
    // "x". Together with the newline it catches a copy that treats the file as text.
    std::string bytes("x\0y\n", 4);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the copy reads them.
    std::ofstream(from, std::ios::binary) << bytes;
    EXPECT_TRUE(QXUtils::copyFile(from, to));
    std::stringstream copied;
    copied << std::ifstream(to, std::ios::binary).rdbuf();
    EXPECT_EQ(copied.str(), bytes);
    EXPECT_FALSE(QXUtils::copyFile(folder + "missing", to));
    EXPECT_TRUE(QXUtils::deleteFile(to));

    std::vector<std::string> names;
    QXUtils::getFolderFiles(folder, names, ".bin", 1);  // outside /data/data/: asks the Java side
    EXPECT_TRUE(names.empty());
    files->setWritablePath(oldWritable);
}

TEST(QXUtilsAngles, SubDegreeAndTwoPointDirections) {
    struct Sub {
        float a, b, expected;
    };
    // The result is the smaller angle between the two, whichever comes first: 10 and 350 differ by
    // 340, which becomes 360 - 340 = 20. Exactly 180 stays 180.
    for (const Sub& c : {Sub{10, 350, 20}, Sub{350, 10, 20}, Sub{90, 0, 90}, Sub{0, 90, 90}, Sub{200, 0, 160},
                         Sub{0, 200, 160}, Sub{180, 0, 180}})
        EXPECT_FLOAT_EQ(QXUtils::subDegree(c.a, c.b), c.expected) << c.a << " - " << c.b;

    struct Dir {
        Vec2 a;
        float radians;
    };
    const Vec2 b(5, 5);
    // The angle runs from b towards a, counter-clockwise from the positive x axis, and stays
    // between 0 and a full turn: (4, 4) seen from (5, 5) gives 5/4 pi and not -3/4 pi. Two equal
    // points have no direction and are expected to give pi.
    for (const Dir& c : {Dir{{5, 8}, kPi / 2}, Dir{{5, 2}, 3 * kPi / 2}, Dir{{2, 5}, kPi}, Dir{{8, 5}, 0},
                         Dir{{5, 5}, kPi}, Dir{{6, 6}, kPi / 4}, Dir{{4, 6}, 3 * kPi / 4}, Dir{{4, 4}, 5 * kPi / 4},
                         Dir{{6, 4}, 7 * kPi / 4}})
        EXPECT_NEAR(QXUtils::twoPointRadianNormal(&c.a, &b), c.radians, 1e-5f) << c.a.x << "," << c.a.y;
    const Vec2 above(5, 9);
    EXPECT_NEAR(QXUtils::twoPointDegreeNormal(&above, &b), 90, 1e-3f);
    EXPECT_FLOAT_EQ(QXUtils::radianToDegree(1), 57.29578f);
}

TEST_F(QXUtilsHelpersTest, ClockAndRandom) {
    int64_t start = QXUtils::millisecond();
    // The helper reads the engine's clock, which moves by exactly this amount, so the difference
    // can be compared without a tolerance.
    engine::Clock::advanceMs(250);
    EXPECT_EQ(QXUtils::millisecond() - start, 250);
    EXPECT_EQ(QXUtils::randomInt(0), 0);
    // The limit itself is excluded. The values are random, so just the range is checked, over 100
    // draws.
    for (int i = 0; i < 100; ++i) {
        int r = QXUtils::randomInt(3);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
    }
}

TEST_F(QXUtilsHelpersTest, NodeSearchesAndWorldGeometry) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* deep = Node::create();
    Node* b = Node::create();
    deep->setTag(5);
    deep->setName("tool_deep");
    b->setTag(5);
    b->setName("tool_b");
    a->addChild(deep);
    root->addChild(a);
    root->addChild(b);
    EXPECT_EQ(QXUtils::findChildByTag(root, 5), b);  // a direct child wins over a deeper one found first
    EXPECT_EQ(QXUtils::findChildByTag(a, 5), deep);
    EXPECT_EQ(QXUtils::findChildByTag(root, 6), nullptr);
    // Unlike the tag search, this one goes depth first: the node under the first child is returned
    // although a direct child of the root matches too.
    EXPECT_EQ(QXUtils::findChildByNameStartWith(root, "tool_"), deep);

    EXPECT_TRUE(QXUtils::isVisibleInParent(deep));
    // Hiding the parent is enough; the node's own visible flag is still set.
    a->setVisible(false);
    EXPECT_FALSE(QXUtils::isVisibleInParent(deep));
    EXPECT_FALSE(QXUtils::isVisibleInParent(nullptr));

    root->setScale(2, 3);
    root->setRotation(10);
    a->setScale(0.5f);
    a->setRotationSkewX(20);
    a->setRotationSkewY(25);
    // Scales multiply down the tree, giving 2 * 0.5 = 1 and 3 * 0.5 = 1.5. Rotations add up per
    // axis: 10 + 20 = 30 and 10 + 25 = 35, and the single-value form gives the first of these.
    EXPECT_EQ(QXUtils::getNodeToWorldScale(deep), Vec2(1, 1.5f));
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(deep), 30);
    EXPECT_EQ(QXUtils::getNodeToWorldRotationXY(deep), Vec2(30, 35));

    // The anchor moves, the picture stays.
    Node* child = Node::create();
    child->setContentSize(engine::Size(40, 20));
    child->setPosition(30, 40);
    child->setScale(1.5f);
    child->setRotation(33);
    b->addChild(child);
    // A corner away from the origin is recorded first. The child and its ancestors are scaled and
    // rotated, so the position can be corrected properly only by taking those transforms into
    // account.
    Vec2 corner = child->convertToWorldSpace(Vec2(40, 20));
    QXUtils::setNodeAnchorPoint2(child, Vec2(0.25f, 0.75f));
    EXPECT_EQ(child->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_NEAR(child->convertToWorldSpace(Vec2(40, 20)).x, corner.x, 1e-3f);
    EXPECT_NEAR(child->convertToWorldSpace(Vec2(40, 20)).y, corner.y, 1e-3f);

    Node* box = Node::create();
    box->setContentSize(engine::Size(10, 10));
    box->setPosition(5, 5);
    Node* scaled = Node::create();
    scaled->setScale(2);
    scaled->setPosition(100, 0);
    scaled->addChild(box);
    // The box starts at 100 + 2 * 5 = 110 and 0 + 2 * 5 = 10, and its side of 10 doubles to 20.
    EXPECT_EQ(QXUtils::calculateAABBInWorld(box), engine::Rect(110, 10, 20, 20));
    // The rect grows about its centre (5, 10): the size doubles to 20 by 40, so the origin moves
    // back to (-5, -10).
    EXPECT_EQ(QXUtils::zoomRect(engine::Rect(0, 0, 10, 20), 2), engine::Rect(-5, -10, 20, 40));
}

TEST(QXTouchEventTest, DragOutClassifiesByWorldOffsets) {
    struct Case {
        Vec2 offset, maxOffset;
        float ratio;
        bool leftRight, upDown, left, right, up, down;
    };
    // All rows use a cross limit of 50 and a minimum distance of 10. A stray of 49 is accepted and
    // 50 is not, and a distance of exactly 10 is too short. The largest stray decides, so
    // returning to the line, as in the fourth row, does not help.
    const Case cases[] = {
        {{40, 0}, {40, 0}, 30, true, false, false, true, false, false},
        {{-40, 5}, {40, 5}, 30, true, false, true, false, false, false},
        {{40, 49}, {60, 49}, 30, true, false, false, true, false, false},  // 40/49 > 30/50
        {{40, 0}, {40, 50}, 30, false, false, false, false, false, false},  // strayed too far across
        {{10, 0}, {10, 0}, 30, false, false, false, false, false, false},   // not beyond 10
        {{0, -40}, {0, 40}, 30, false, true, false, false, false, true},
        {{12, 40}, {12, 40}, 20, false, true, false, false, true, false},   // 12/40 < 20/50
    };
    for (const Case& c : cases) {
        QXTouchEvent e;
        e.offsetWorld = c.offset;
        e.maxOffsetWorld = c.maxOffset;
        // The checks below carry no message of their own, so this adds the offset of the failing
        // row to their output.
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        EXPECT_EQ(e.isDragOutLeftRight(c.ratio, 50, 10), c.leftRight);
        EXPECT_EQ(e.isDragOutUpDown(c.ratio, 50, 10), c.upDown);
        EXPECT_EQ(e.isDragOutLeft(c.ratio, 50, 10), c.left);
        EXPECT_EQ(e.isDragOutRight(c.ratio, 50, 10), c.right);
        EXPECT_EQ(e.isDragOutUp(c.ratio, 50, 10), c.up);
        EXPECT_EQ(e.isDragOutDown(c.ratio, 50, 10), c.down);
        EXPECT_EQ(e.isDragOut(c.ratio, 50, 10), c.leftRight || c.upDown);
    }
}
