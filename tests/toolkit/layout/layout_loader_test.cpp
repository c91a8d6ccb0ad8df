// The loader core: format choice, the static helpers, the registry and the typed getters.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "engine/data/Json.h"
#include "support/LogCapture.h"
#include "engine/scene/Label.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXLayerJson2x.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteImageView.h"

using namespace engine;
using layout_test::LayoutTest;
using layout_test::newFormat;

namespace {

using LoaderTest = LayoutTest;

// The format is chosen from the file's content, not by the caller: load() casts what
// QXLayerJson::create returned to the asked type, so a wrong choice fails here as a null pointer.
// An old widget tree outranks a "Content" section in the same root.
TEST_F(LoaderTest, WidgetTreeChoosesTheOlderFormatWhateverElseTheRootHolds) {
    // old_widgets.json also carries a newer-format "Content" section.
    EXPECT_NE(load<QXLayerJson1x>("old_widgets.json"), nullptr);
    EXPECT_NE(load<QXLayerJson2x>("new_nodes.json"), nullptr);
    // The root member is found whatever its case, so WIDGETTREE selects the older reader just as
    // widgetTree does.
    writeLayout("upper.json", R"({"WIDGETTREE": {"classname": "Panel", "options": {"classname": "Panel"}}})");
    EXPECT_NE(load<QXLayerJson1x>("upper.json"), nullptr);
}

TEST_F(LoaderTest, MissingOrMalformedFilesGiveNoLayer) {
    writeLayout("broken.json", R"({"Content": {"Content": )");
    // The capture has to exist before the first create call, because the check below counts the
    // total of logged lines and not just the matching ones.
    testing_support::LogCapture log;
    // Two of the four calls name absent.json and two name broken.json, once through the base class
    // and once through a concrete reader. The two expected log lines therefore come from one base
    // call and one reader call.
    EXPECT_EQ(QXLayerJson::create("absent.json"), nullptr);
    EXPECT_EQ(QXLayerJson::create("broken.json"), nullptr);
    EXPECT_EQ(QXLayerJson1x::create("absent.json"), nullptr);
    EXPECT_EQ(QXLayerJson2x::create("broken.json"), nullptr);
    // Only the missing file is reported, once per read; a malformed one logs nothing.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("missing asset: file \"absent.json\""), 2u);
}

TEST_F(LoaderTest, FileHelpers) {
    EXPECT_FALSE(QXLayerJson::readJsonFileData("new_nodes.json").empty());
    EXPECT_TRUE(QXLayerJson::readJsonFileData("absent.json").empty());
    // The flag starts out true so that the false seen below must have been written by the call.
    bool flag = true;
    Json* json = QXLayerJson::readJsonFromFile("old_widgets.json", &flag);
    ASSERT_NE(json, nullptr);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(QXLayerJson::isJson1x(json));
    // The caller owns the tree that readJsonFromFile returned and gives it back through
    // disposeJson, which also accepts null.
    QXLayerJson::disposeJson(json, true);
    QXLayerJson::disposeJson(nullptr);
}

TEST_F(LoaderTest, GetterSemantics) {
    JsonPtr doc(Json_create(
        R"({"t": true, "f": false, "one": 1, "text": "true", "n": null, "Name": "first", "NAME": "second",
            "list": [10, 20, 30]})"));
    ASSERT_TRUE(doc);
    struct Case {
        const char* member;
        bool defaultValue;
        bool expected;
    };
    // Where the default could hide a wrong result it is the opposite of the expected value. A
    // member that is present but no boolean (1, "true", null) reads as false even with a default
    // of true; the default counts just for an absent member. "T" finds "t", as member names ignore
    // case.
    for (const Case& c : {Case{"t", false, true}, Case{"T", false, true}, Case{"f", true, false},
                          Case{"one", true, false}, Case{"text", true, false}, Case{"n", true, false},
                          Case{"absent", true, true}, Case{"absent", false, false}}) {
        EXPECT_EQ(QXLayerJson::Json_getBool(doc.get(), c.member, c.defaultValue), c.expected) << c.member;
    }
    EXPECT_STREQ(Json_getString(doc.get(), "name", nullptr), "first");  // first match, any case
    const Json* list = Json_getItem(doc.get(), "list");
    EXPECT_EQ(QXLayerJson::Json_getItemAt(list, 2)->valueInt, 30);
    // The list holds three items, so 2 is the last valid index. One past the end and a negative
    // index both give null instead of being clamped.
    EXPECT_EQ(QXLayerJson::Json_getItemAt(list, 3), nullptr);
    EXPECT_EQ(QXLayerJson::Json_getItemAt(list, -1), nullptr);
    // Objects can be indexed like lists, in the order of the text: t, f, one, text, n, Name puts
    // "Name" at 5. The item keeps the spelling it has in the file.
    EXPECT_STREQ(QXLayerJson::Json_getItemAt(doc.get(), 5)->name, "Name");
}

TEST_F(LoaderTest, RegistryIsInPreOrderAndTheFirstOfDuplicateNamesWins) {
    auto* layout = load("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    std::vector<std::string> names;
    // Walking by index shows the registration order: a node comes before its children, and those
    // before its next sibling, so red is followed by its child dup and then by skewed. Both nodes
    // called dup have an entry, at 1 and 3.
    for (int i = 0; i < layout->getSubNodeCount(); ++i) names.push_back(layout->getSubKeyByIndex(i));
    const std::vector<std::string> expected = {"red",   "dup",    "skewed",  "dup",   "underLayoutOnly",
                                               "label", "button", "button2", "panel", "scrollDefault",
                                               "pageVertical", "scrollLowerCase"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(layout->getJsonFileName(), "new_nodes.json");

    // "dup" first names red's child (a sprite), not the later layout-only node.
    Node* firstDup = layout->getSubNode("dup");
    ASSERT_NE(firstDup, nullptr);
    EXPECT_EQ(firstDup->getParent(), layout->getSubNode("red"));
    EXPECT_EQ(layout->getSubNodeIndexByKey("dup"), 1);
    EXPECT_EQ(layout->getSubNodeIndexByKey("Dup"), -1);  // registry names are exact
    // The later dup is out of reach by name, but its index still finds it, and the lookup from
    // node to name works for it too.
    EXPECT_STREQ(layout->getSubKeyByNode(layout->getSubNodeByIndex(3)), "dup");
    EXPECT_EQ(layout->getSubKeyByNode(layout), nullptr);  // the layer itself is never registered
    EXPECT_EQ(layout->getSubNodeByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubNodeByIndex(layout->getSubNodeCount()), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(layout->getSubNodeCount()), nullptr);
    EXPECT_EQ(layout->getSubNode("absent"), nullptr);
}

TEST_F(LoaderTest, TypedGettersCastOrGiveNull) {
    auto* layout = load("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    using Getter = std::function<bool(const std::string&)>;
    // The order of this list is the column order of the table below; a getter added here needs a
    // new digit in each row.
    const std::vector<std::pair<const char*, Getter>> getters = {
        {"base", [&](const std::string& n) { return layout->getSubBase(n) != nullptr; }},
        {"sprite", [&](const std::string& n) { return layout->getSubSprite(n) != nullptr; }},
        {"imageView", [&](const std::string& n) { return layout->getSubImageView(n) != nullptr; }},
        {"layer", [&](const std::string& n) { return layout->getSubLayer(n) != nullptr; }},
        {"button", [&](const std::string& n) { return layout->getSubButton(n) != nullptr; }},
        {"label", [&](const std::string& n) { return layout->getSubLabel(n) != nullptr; }},
        {"skeleton", [&](const std::string& n) { return layout->getSubSkeleton(n) != nullptr; }},
        {"scroll", [&](const std::string& n) { return layout->getSubScrollLayer(n) != nullptr; }},
        {"particle", [&](const std::string& n) { return layout->getSubParticle(n) != nullptr; }},
        {"layerJson", [&](const std::string& n) { return layout->getSubLayerJson(n) != nullptr; }},
        {"tileMap", [&](const std::string& n) { return layout->getSubTMXTiledMap(n) != nullptr; }},
    };
    // Which getters answer for each node: base sprite imageView layer button label skeleton
    // scroll particle layerJson tileMap.
    const std::vector<std::pair<const char*, std::string>> table = {
        {"red", "11000000000"},     {"button", "11101000000"},        {"label", "00000100000"},
        {"panel", "10010000000"},   {"scrollDefault", "10010001000"}, {"skewed", "10010000000"},
        {"absent", "00000000000"},
    };
    // Digit i of a row is the expected answer of getters[i]. For button, "11101000000" means that
    // the base, sprite, imageView and button getters return it, so a button also counts as a
    // sprite and an image view. The label row has no base digit, which is why click setup refuses
    // a label further down.
    for (const auto& [name, answers] : table) {
        for (size_t i = 0; i < getters.size(); ++i)
            EXPECT_EQ(getters[i].second(name), answers[i] == '1') << name << " / " << getters[i].first;
    }
}

TEST_F(LoaderTest, SetSubNodeOnClick) {
    // Off stage: a running node's click listener would fix its priority before it is set.
    auto* layout = load("new_nodes.json", false);
    ASSERT_NE(layout, nullptr);
    // Null is the answer both for a node that is no toolkit node, such as the label, and for a
    // name that is not registered.
    EXPECT_EQ(layout->setSubNodeOnClick("label", [](Node*, QXTouchEvent*) {}, 1, 5, false), nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("absent", [](Node*, QXTouchEvent*) {}, 1, 5, false), nullptr);

    // After the callback come the click effect (1 switches it on), the touch priority and whether
    // touches are swallowed. The checks below read each of them back.
    QXBase* button = layout->setSubNodeOnClick("button2", [](Node*, QXTouchEvent*) {}, 1, -3, false);
    ASSERT_EQ(button, layout->getSubBase("button2"));
    EXPECT_TRUE(button->isClickAble());
    EXPECT_TRUE(button->getClickEffect());
    EXPECT_FALSE(button->isTouchSwallowsTouches());
    EXPECT_EQ(button->getTouchPriority(), -3);
    // Effect 0 switches the press effect off again, and a null callback is accepted.
    layout->setSubNodeOnClick("button2", nullptr, 0, 0, true);
    EXPECT_FALSE(button->getClickEffect());
    layout->setSubNodeOnClick("button2", nullptr, 7, 0, true);  // other effects leave it
    EXPECT_FALSE(button->getClickEffect());
}

TEST_F(LoaderTest, ReplaceRemoveAndSetSubNodes) {
    auto* layout = load("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* old = layout->getSubNode("skewed");
    Node* parent = old->getParent();
    const int z = old->getLocalZOrder();
    Node* replacement = Node::create();
    // The result is the registry index of the replaced entry: red is 0, its child dup 1 and skewed
    // 2. The new node takes over name, parent, z-order and position, while an unknown name gives
    // -1.
    EXPECT_EQ(layout->replaceSubNode("skewed", replacement, true), 2);
    EXPECT_EQ(layout->getSubNode("skewed"), replacement);
    EXPECT_EQ(replacement->getName(), "skewed");
    EXPECT_EQ(replacement->getParent(), parent);
    EXPECT_EQ(replacement->getLocalZOrder(), z);
    EXPECT_EQ(replacement->getPosition(), Vec2(200, 150));
    EXPECT_EQ(layout->replaceSubNode("absent", Node::create(), false), -1);

    // The count is followed to the end of the test: removing skewed gives count - 1, adding extra
    // brings it back to count, and setting extra a second time swaps the node within its entry, so
    // it stays at count.
    const int count = layout->getSubNodeCount();
    layout->removeSubNode("skewed", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);
    EXPECT_EQ(replacement->getParent(), nullptr);
    EXPECT_EQ(layout->getSubNode("skewed"), nullptr);

    Node* extra = Node::create();
    layout->setSubNode("extra", extra);
    EXPECT_EQ(layout->getSubNode("extra"), extra);
    Node* other = Node::create();
    layout->setSubNode("extra", other);
    EXPECT_EQ(layout->getSubNode("extra"), other);
    EXPECT_EQ(layout->getSubNodeCount(), count);
}

TEST_F(LoaderTest, RegisteredNodesStayValidAfterGameCodeRemovesThem) {
    auto* layout = load("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* label = layout->getSubNode("label");
    // Leaving the parent drops the tree's reference, and clearing the pool drops pending
    // autoreleases. What keeps the label alive after that is the reference held by the registry.
    label->removeFromParentAndCleanup(true);
    AutoreleasePool::getInstance()->clear();
    testing_support::stepFrames(2);
    // Still a live label (under the sanitizers a freed one would be caught here).
    ASSERT_EQ(layout->getSubLabel("label"), label);
    EXPECT_EQ(layout->getSubLabel("label")->getString(), "Hi");
}

TEST_F(LoaderTest, LoadingAgainReplacesTheLayout) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    // The same object is initialised a second time. Children and registry entries of the first
    // file must go first, otherwise the counts of 1 below would include the nodes of
    // new_nodes.json.
    ASSERT_TRUE(layout->initFromJsonFile("nested_inner.json"));
    EXPECT_EQ(layout->getSubNodeCount(), 1);
    EXPECT_EQ(layout->getChildrenCount(), 1u);
    EXPECT_EQ(layout->getJsonFileName(), "nested_inner.json");
    EXPECT_EQ(layout->getSubNode("red"), nullptr);
}

// The preloader's workers read and parse layouts with the static helpers while the main thread
// plays.
TEST(LoaderThreadTest, FileHelpersRunOnSeveralThreadsAtOnce) {
    // This is a plain TEST without the fixture, so no search path points at the layout data and
    // the files are named by full path.
    const std::string files[] = {layout_test::dataDir() + "new_nodes.json", layout_test::dataDir() + "old_widgets.json"};
    // The workers only count, in atomics; the expectations run on the main thread after the join.
    std::atomic<int> oldFormat{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Thread number plus round picks the file, so the threads alternate and read both
                // files at the same time. Odd sums pick the old format: threads 0 and 2 hit it 12
                // times each, threads 1 and 3 13 times each, which makes the 50 expected below.
                Json* json = QXLayerJson::readJsonFromFile(files[(t + i) % 2]);
                if (!json) {
                    ++failures;
                    continue;
                }
                if (QXLayerJson::isJson1x(json)) ++oldFormat;
                if (!QXLayerJson::Json_getItemAt(json, 0)) ++failures;
                // Each worker frees the tree it parsed itself, so no tree is shared between
                // threads.
                QXLayerJson::disposeJson(json);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(oldFormat.load(), 50);
}

}  // namespace
