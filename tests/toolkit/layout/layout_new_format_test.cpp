// The newer (object-data) format: node kinds, options, z-orders, rounding, nested layouts.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FileUtils.h"

#include "LayoutTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/timeline/ActionTimeline.h"
#include "support/LogCapture.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson2x.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonDataCache.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteImageView.h"

using namespace engine;
using layout_test::LayoutTest;
using layout_test::newFormat;

namespace {

using NewFormatTest = LayoutTest;

TEST_F(NewFormatTest, TypeStringsAreExactAndMemberNamesAreNot) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    // "NAME" and "content" were read; "buttonObjectData" is not a kind: dropped with its subtree.
    EXPECT_NE(layout->getSubSprite("red"), nullptr);
    // Neither the node of unknown kind nor its child reaches the registry, since the reader does
    // not descend into a node it could not make.
    EXPECT_EQ(layout->getSubNode("wrongCase"), nullptr);
    EXPECT_EQ(layout->getSubNode("lostChild"), nullptr);
    // Kind names are compared with their case, unlike member names, and a missing type string
    // (null) counts as an unknown kind.
    EXPECT_EQ(QXLayerJson2x::getJsonNodeType("ButtonObjectData"), JsonNodeTypeButton);
    EXPECT_EQ(QXLayerJson2x::getJsonNodeType("buttonObjectData"), JsonNodeTypeNone);
    EXPECT_EQ(QXLayerJson2x::getJsonNodeType(nullptr), JsonNodeTypeNone);
}

TEST_F(NewFormatTest, ChildrenGetZOrdersInStepsOfTenSkippingDroppedOnes) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    // red, (wrongCase dropped), skewed, layout-only dup, (editorOnly dropped), label, button ...
    for (const char* name : {"red", "skewed", "label", "button", "dup"})
        ASSERT_NE(layout->getSubNode(name), nullptr) << name;
    // The layout-only dup has to be fetched by index, because the name dup leads to red's child,
    // which was registered earlier.
    ASSERT_NE(layout->getSubNodeByIndex(3), nullptr);
    ASSERT_NE(layout->getSubBase("red"), nullptr);
    // The step is taken only for nodes that are really made: red 10, wrongCase nothing, skewed 20,
    // the layout-only dup 30, editorOnly nothing, label 40, button 50. Counting file entries
    // instead would put skewed at 30.
    EXPECT_EQ(layout->getSubNode("red")->getLocalZOrder(), 10);
    EXPECT_EQ(layout->getSubNode("skewed")->getLocalZOrder(), 20);
    EXPECT_EQ(layout->getSubNodeByIndex(3)->getLocalZOrder(), 30);
    EXPECT_EQ(layout->getSubNode("label")->getLocalZOrder(), 40);
    EXPECT_EQ(layout->getSubNode("button")->getLocalZOrder(), 50);
    // Each parent starts its own count, so red's first child has 10 again, the same as red itself.
    EXPECT_EQ(layout->getSubNode("dup")->getLocalZOrder(), 10);  // first child of red
    // A toolkit node also remembers its z-order as the saved one, and that copy must agree with
    // the order set while loading.
    EXPECT_EQ(layout->getSubBase("red")->getSavedZOrder(), 10);
}

TEST_F(NewFormatTest, ValuesAreRoundedToHundredthsInSinglePrecision) {
    // Digits past the hundredths are cut off towards zero: 2.349 gives 2.34, not 2.35, and -0.567
    // gives -0.56, where rounding down would give -0.57. The 0.29 case needs float arithmetic:
    // 0.29f * 100 comes out as exactly 29 in single precision, while in double it stays just below
    // 29 and would be cut to 0.28.
    for (const auto& [in, out] : {std::pair{12.345f, 12.34f}, {-7.891f, -7.89f}, {2.349f, 2.34f},
                                  {-0.567f, -0.56f}, {0.29f, 0.29f}, {1.0f, 1.0f}, {0.0f, 0.0f}}) {
        EXPECT_EQ(QXLayerJson2x::roundValue(in), out) << in;
    }
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getSubNode("dup"), nullptr);
    ASSERT_NE(layout->getSubNode("red"), nullptr);
    // Positions and anchor points read from a file pass through the same cut, so the expected
    // values are the shortened ones.
    EXPECT_EQ(layout->getSubNode("dup")->getPosition(), Vec2(12.34f, -7.89f));
    EXPECT_EQ(layout->getSubNode("red")->getAnchorPoint(), Vec2(0.29f, 0.5f));
}

TEST_F(NewFormatTest, GeneralOptions) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* red = layout->getSubNode("red");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(layout->getSubNode("label"), nullptr);
    ASSERT_NE(layout->getSubNode("skewed"), nullptr);
    ASSERT_NE(layout->getSubBase("skewed"), nullptr);
    EXPECT_EQ(red->getName(), "red");
    EXPECT_EQ(red->getTag(), 5);
    EXPECT_EQ(layout->getSubNode("label")->getTag(), -1);
    EXPECT_EQ(red->getScaleX(), 2);
    EXPECT_EQ(red->getScaleY(), 0.5f);
    // Colour parts are stored in one byte each, so 256 wraps around to 0 and the sprite is pure
    // red instead of failing to load.
    EXPECT_EQ(red->getColor(), Color3B(255, 0, 0));  // G 256: the low byte
    EXPECT_EQ(red->getOpacity(), 128);
    // With both cascades on, red's colour and opacity also act on its children.
    EXPECT_TRUE(red->isCascadeColorEnabled());
    EXPECT_TRUE(red->isCascadeOpacityEnabled());
    EXPECT_EQ(red->getContentSize(), Size(20, 20));
    // Skews 10 and 10.2 are one rotation; 10 and 10.3 stay apart.
    EXPECT_EQ(red->getRotationSkewX(), 10);
    // When the two skews are close enough, the second takes the value of the first, which is why
    // 10.2 reads back as 10. The limit lies between a difference of 0.2, which vanishes, and one
    // of 0.3, which survives in skewed.
    EXPECT_EQ(red->getRotationSkewY(), 10);
    EXPECT_EQ(layout->getSubNode("skewed")->getRotationSkewY(), 10.3f);
    // A toolkit node carries its action tag itself; nodes that are no QXBase keep it in their user
    // data, as a later test shows.
    EXPECT_EQ(layout->getSubBase("skewed")->getAnimationActionTag(), 12);
}

TEST_F(NewFormatTest, CallBackNameMakesAToolkitNodeClickableWithoutPressEffect) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    QXBase* red = layout->getSubBase("red");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(layout->getSubBase("dup"), nullptr);
    // The callback name alone makes the node clickable and lets it swallow touches, without a
    // listener set by code. The press effect stays off, and the touch area is fixed to the node's
    // own size of 20 x 20.
    EXPECT_TRUE(red->isClickAble());
    EXPECT_TRUE(red->isTouchSwallowsTouches());
    EXPECT_FALSE(red->getClickEffect());
    EXPECT_TRUE(red->isCustomizeTouchRect());
    EXPECT_EQ(red->getCustomizeTouchRect(), Rect(0, 0, 20, 20));
    // Being clickable is not passed on: dup is red's child and stays as it was.
    EXPECT_FALSE(layout->getSubBase("dup")->isClickAble());
}

TEST_F(NewFormatTest, LayoutOnlyGivesAPlainNodeAndEditorOnlyDropsTheSubtree) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Node* plain = layout->getSubNodeByIndex(3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(), "dup");
    // A null result from the conversion proves that a plain node was made in place of the toolkit
    // class its type would give.
    EXPECT_EQ(QXBase::convertToQXBase(plain), nullptr);
    EXPECT_EQ(plain->getPosition(), Vec2(30, 40));
    ASSERT_EQ(plain->getChildrenCount(), 1u);
    // LayoutOnly changes just the node itself. Its children are still made, attached to the plain
    // node and registered.
    EXPECT_EQ(plain->getChildren()[0], layout->getSubNode("underLayoutOnly"));
    // EditorOnly goes further than LayoutOnly: the node is not made at all, and its child
    // disappears with it.
    EXPECT_EQ(layout->getSubNode("editorOnly"), nullptr);
    EXPECT_EQ(layout->getSubNode("underEditorOnly"), nullptr);
}

TEST_F(NewFormatTest, LabelAndButtonOptions) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    Label* label = layout->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hi");
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getSystemFontSize(), 20);
    // The colour of the file ends up as the text colour with full alpha, so the node colour
    // checked next keeps its white and does not tint the text a second time.
    EXPECT_EQ(label->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(label->getColor(), Color3B::WHITE);  // a label's CColor is its text colour

    QXButton* same = layout->getSubButton("button");
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->getClickEffect());  // pressed image equals the normal one
    // The button keeps its image names apart from the sprite's current one. Here the normal, the
    // selected and the shown image are all blue.png, the case that turns the press effect on.
    EXPECT_EQ(same->getNormalFileName(), "blue.png");
    EXPECT_EQ(same->getSelectedSpriteExtra(), "blue.png");
    EXPECT_EQ(same->getSpriteFileName(), "blue.png");
    EXPECT_EQ(same->getContentSize(), Size(40, 20));
    EXPECT_FALSE(same->isEnabled());
    EXPECT_EQ(same->getUserString(), "buttonData");
    // The title is a label of its own inside the button, with its own text and font size, and is
    // reached through the button instead of the registry.
    ASSERT_NE(same->getTitleControl(), nullptr);
    EXPECT_EQ(same->getTitleControl()->getString(), "Go");
    EXPECT_EQ(same->getTitleControl()->getSystemFontSize(), 18);
    ASSERT_NE(layout->getSubButton("button2"), nullptr);
    EXPECT_FALSE(layout->getSubButton("button2")->getClickEffect());
}

TEST_F(NewFormatTest, LayerBackgroundGoesIntoTheProtectedNode) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    QXLayer* panel = layout->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    EXPECT_FALSE(panel->isIgnoreAnchorPointForPosition());  // anchored at its middle
    ASSERT_TRUE(panel->hasProtectedNode());
    // The background is found by its tag among the children of the protected node. It has no name
    // in the registry, so getSubNode cannot reach it.
    auto* colour = dynamic_cast<LayerColor*>(panel->getProtectedNode()->getChildByTag(32020));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getContentSize(), Size(200, 100));
    // (100, 50) is half of the panel's 200 x 100, so the colour layer sits on the panel's centre.
    EXPECT_EQ(colour->getPosition(), Vec2(100, 50));
    EXPECT_EQ(colour->getColor(), Color3B(0, 0, 255));
    ASSERT_NE(layout->getSubLayer("skewed"), nullptr);
    // The anchor handling differs from node to node: panel is placed by its anchor point, while
    // skewed ignores it, so the same position in a file can mean a different place on screen.
    EXPECT_TRUE(layout->getSubLayer("skewed")->isIgnoreAnchorPointForPosition());
}

TEST_F(NewFormatTest, ScrollDirectionAndPaging) {
    auto* layout = load<QXLayerJson2x>("new_nodes.json");
    ASSERT_NE(layout, nullptr);
    // The direction decides the class that is made, so the cast is the check. Both of these nodes
    // come out as horizontal scroll layers.
    EXPECT_NE(dynamic_cast<QXHScrollLayer*>(layout->getSubNode("scrollDefault")), nullptr);
    EXPECT_NE(dynamic_cast<QXHScrollLayer*>(layout->getSubNode("scrollLowerCase")), nullptr);
    auto* paged = dynamic_cast<QXVScrollLayer*>(layout->getSubNode("pageVertical"));
    ASSERT_NE(paged, nullptr);
    // Paging is a property of the scroll layer and not a class of its own: pageVertical has it
    // switched on and scrollDefault does not.
    EXPECT_TRUE(paged->isPaged());
    ASSERT_NE(layout->getSubScrollLayer("scrollDefault"), nullptr);
    EXPECT_FALSE(layout->getSubScrollLayer("scrollDefault")->isPaged());
}

TEST_F(NewFormatTest, PlainNodesKeepTheirActionTagInTheUserData) {
    // Neither node is a QXBase: text becomes a label, and LayoutOnly turns the sprite into a plain
    // node. They have no tag member of their own, so the tag goes into the user data, where
    // ActionTimeline reads it.
    writeLayout("tags.json", newFormat(R"({"ctype": "TextObjectData", "Name": "text", "ActionTag": 77},
                                          {"ctype": "SpriteObjectData", "Name": "plain", "LayoutOnly": true,
                                           "ActionTag": 78})"));
    auto* layout = load<QXLayerJson2x>("tags.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(ActionTimeline::getUserDataActionTag(layout->getSubNode("text")), 77);
    EXPECT_EQ(ActionTimeline::getUserDataActionTag(layout->getSubNode("plain")), 78);
}

TEST_F(NewFormatTest, AVerticalListWhoseFirstItemSticksOutMovesItsItemsDown) {
    // Items are anchored at their middle, so the top is Y plus half the height. For a that is 80 +
    // 50 = 130, which is 30 above the list's height of 100. For c it is 60 + 25 = 85, which fits,
    // so the second list must stay unmoved.
    writeLayout("list.json", newFormat(R"({"ctype": "ListViewObjectData", "Name": "list", "DirectionType": "Vertical",
        "Size": {"X": 100, "Y": 100}, "Children": [
          {"ctype": "ImageViewObjectData", "Name": "a", "Size": {"X": 100, "Y": 100},
           "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Position": {"X": 50, "Y": 80}},
          {"ctype": "ImageViewObjectData", "Name": "b", "Size": {"X": 100, "Y": 100},
           "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Position": {"X": 50, "Y": -20}}]},
       {"ctype": "ListViewObjectData", "Name": "fits", "DirectionType": "Vertical", "Size": {"X": 100, "Y": 100},
        "Children": [{"ctype": "ImageViewObjectData", "Name": "c", "Size": {"X": 100, "Y": 50},
           "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Position": {"X": 50, "Y": 60}}]})"));
    auto* layout = load<QXLayerJson2x>("list.json");
    ASSERT_NE(layout, nullptr);
    for (const char* name : {"a", "b", "c"}) ASSERT_NE(layout->getSubNode(name), nullptr) << name;
    ASSERT_NE(layout->getSubBase("b"), nullptr);
    ASSERT_NE(layout->getSubScrollLayer("list"), nullptr);
    // The first item's top lies 30 points above the list: every item moves down by 30.
    EXPECT_EQ(layout->getSubNode("a")->getPosition(), Vec2(50, 50));
    // The shift found for the first item applies to b as well, although b's own top is at -20 + 50
    // = 30: -20 - 30 = -50. X is left alone.
    EXPECT_EQ(layout->getSubNode("b")->getPosition(), Vec2(50, -50));
    // The saved position has to move along with the real one, or the two would disagree by 30
    // points.
    EXPECT_EQ(layout->getSubBase("b")->getSavedPosition(), Vec2(50, -50));
    EXPECT_EQ(layout->getSubNode("c")->getPosition(), Vec2(50, 60));
    // The list built its strip from the moved items.
    EXPECT_EQ(layout->getSubScrollLayer("list")->getItemCount(), 2);
}

TEST_F(NewFormatTest, NodesThatCannotBeMadeAreDroppedWithTheirSubtree) {
    // Three nodes cannot be made: the particle file and the map file do not exist, and the
    // skeleton names no data file. The child of the particle node would be valid by itself but
    // goes with its parent. A sprite without an image, on the other hand, is made.
    writeLayout("missing.json", newFormat(R"({"ctype": "ParticleObjectData", "Name": "p",
            "FileData": {"Path": "absent.plist"}, "Children": [{"ctype": "SpriteObjectData", "Name": "under"}]},
        {"ctype": "HVSpineObjectData", "Name": "s"},
        {"ctype": "GameMapObjectData", "Name": "m", "FileData": {"Path": "absent.tmx"}},
        {"ctype": "SpriteObjectData", "Name": "kept"})"));
    auto* layout = load<QXLayerJson2x>("missing.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNodeCount(), 1);
    ASSERT_NE(layout->getSubSprite("kept"), nullptr);
    ASSERT_NE(layout->getSubNode("kept"), nullptr);
    // kept is the fourth entry of the file but the first node made, so its z-order is 10 and not
    // 40.
    EXPECT_EQ(layout->getSubNode("kept")->getLocalZOrder(), 10);
}

TEST_F(NewFormatTest, NestedLayoutsKeepTheirOwnRegistry) {
    auto* layout = load<QXLayerJson2x>("nested_outer.json");
    ASSERT_NE(layout, nullptr);
    QXLayerJson* nested = layout->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    // A lookup by name stays within one file. Nodes of a nested layout are reached in two steps,
    // first the nested layer and then its own registry, so equal names in the two files do not
    // clash.
    EXPECT_EQ(layout->getSubNode("innerSprite"), nullptr);
    EXPECT_NE(nested->getSubSprite("innerSprite"), nullptr);
    EXPECT_EQ(nested->getJsonFileName(), "nested_inner.json");
    EXPECT_EQ(nested->getPosition(), Vec2(5, 6));  // the outer file's options win
    // The nested layer also has an animation timeline of its own, separate from the one of the
    // outer layout.
    EXPECT_NE(nested->getActionTimeline(), nullptr);
}

TEST_F(NewFormatTest, LayoutsThatIncludeThemselvesAreRefused) {
    testing_support::LogCapture log;
    auto* self = load<QXLayerJson2x>("nested_self.json");
    ASSERT_NE(self, nullptr);
    QXLayerJson* again = self->getSubLayerJson("again");
    ASSERT_NE(again, nullptr);
    // A refused include still leaves a named layer in the tree. It is merely empty, so code that
    // looks it up gets a valid node, and the rest of the file loads as usual.
    EXPECT_EQ(again->getSubNodeCount(), 0);
    EXPECT_EQ(again->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("nested_self.json includes itself"));

    auto* a = load<QXLayerJson2x>("cycle_a.json");
    ASSERT_NE(a, nullptr);
    // Here the loop takes two steps: A includes B, and B includes A again. The second A is the one
    // refused, so the check has to cover the whole chain of open files and not just the direct
    // parent.
    QXLayerJson* b = a->getSubLayerJson("toB");
    ASSERT_NE(b, nullptr);
    QXLayerJson* backToA = b->getSubLayerJson("toA");
    ASSERT_NE(backToA, nullptr);
    EXPECT_EQ(backToA->getSubNodeCount(), 0);
    EXPECT_TRUE(log.contains("cycle_a.json includes itself"));
    // A file may appear twice side by side; only an include of a file in progress is refused.
    writeLayout("twice.json", newFormat(R"({"ctype": "ProjectNodeObjectData", "Name": "one",
        "FileData": {"Path": "nested_inner.json"}}, {"ctype": "ProjectNodeObjectData", "Name": "two",
        "FileData": {"Path": "nested_inner.json"}})"));
    auto* twice = load<QXLayerJson2x>("twice.json");
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(twice->getSubLayerJson("one"), nullptr);
    ASSERT_NE(twice->getSubLayerJson("two"), nullptr);
    // One node in each copy shows that a file is no longer marked as open once it has been read.
    // If the mark stayed, two would come out empty.
    EXPECT_EQ(twice->getSubLayerJson("one")->getSubNodeCount(), 1);
    EXPECT_EQ(twice->getSubLayerJson("two")->getSubNodeCount(), 1);
}

TEST_F(NewFormatTest, DeepNestingIsCutOffInsteadOfExhaustingTheStack) {
    std::string deep = R"({"ctype": "SingleNodeObjectData", "Name": "leaf"})";
    // Each round wraps the text so far in one more parent, so leaf ends up below 300 nested nodes.
    for (int i = 0; i < 300; ++i) deep = R"({"ctype": "SingleNodeObjectData", "Children": [)" + deep + "]}";
    writeLayout("deep.json", newFormat(deep));
    testing_support::LogCapture log;
    auto* layout = load<QXLayerJson2x>("deep.json");
    // Reaching the depth limit is no load error. The layer is still returned, but leaf lies beyond
    // the limit and is missing, and a log line tells why.
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNode("leaf"), nullptr);
    EXPECT_TRUE(log.contains("nested deeper than"));
}

TEST_F(NewFormatTest, SkeletonsInBothFormats) {
    // The skeleton files lie outside the layout folder. The added path needs no undoing here,
    // because TearDown puts the saved search paths back.
    FileUtils::getInstance()->addSearchPath(std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/");
    // The four nodes cover the main cases: a starts its animation with a chosen skin, b names one
    // but has AutoPlay off, c is LayoutOnly and d is EditorOnly.
    writeLayout("spine.json", newFormat(R"({"ctype": "HVSpineObjectData", "Name": "a", "JsonFile": {"Path": "patient.json"},
          "Skin": "02", "Animation": "aniIdle", "Loop": false},
        {"ctype": "HVSpineObjectData", "Name": "b", "JsonFile": {"Path": "patient.json"}, "AutoPlay": false,
          "Animation": "aniIdle"},
        {"ctype": "HVSpineObjectData", "Name": "c", "LayoutOnly": true},
        {"ctype": "HVSpineObjectData", "Name": "d", "EditorOnly": true, "JsonFile": {"Path": "patient.json"}})"));
    auto* layout = load<QXLayerJson2x>("spine.json");
    ASSERT_NE(layout, nullptr);
    QXSkeletonAnimation* a = layout->getSubSkeleton("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAnimationName(0), "aniIdle");
    EXPECT_EQ(a->getSkeleton()->getSkin()->getName(), "02");
    // The second one comes from the data cache and keeps both file names.
    QXSkeletonAnimation* b = layout->getSubSkeleton("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getSkeletonDataFile(), "patient.json");
    // The layout names only patient.json; the atlas name is derived from it by changing the
    // extension.
    EXPECT_EQ(b->getAtlasFile(), "patient.atlas");
    // An empty name on track 0 means that nothing plays: AutoPlay false wins over the animation
    // named in the file.
    EXPECT_EQ(b->getAnimationName(0), "");
    // c exists as a plain node without any skeleton, so it needs no data file, while d is not made
    // although its data file exists.
    EXPECT_NE(layout->getSubNode("c"), nullptr);
    EXPECT_EQ(layout->getSubSkeleton("c"), nullptr);
    EXPECT_EQ(layout->getSubNode("d"), nullptr);

    // In the old format the skeleton options are a JSON text inside a string, hence the escaped
    // quotes, and they are parsed in a second step. The atlas must be named there: noAtlas is
    // dropped, whereas the newer format works the name out itself. Text that cannot be parsed, as
    // in broken, drops the node as well.
    writeLayout("old_spine.json", R"({"widgetTree": {"classname": "Panel", "options": {"classname": "Panel"},
      "children": [
        {"classname": "HVSpineView", "options": {"classname": "HVSpineView", "name": "s", "ignoreSize": false,
          "width": 30, "height": 40, "customProperty":
            "{\"JsonFile\": \"patient.json\", \"AtlasFile\": \"patient.atlas\", \"Animation\": \"aniAction\", \"AniLoop\": true}"}},
        {"classname": "HVSpineView", "options": {"classname": "HVSpineView", "name": "noAtlas",
          "customProperty": "{\"JsonFile\": \"patient.json\"}"}},
        {"classname": "HVSpineView", "options": {"classname": "HVSpineView", "name": "broken",
          "customProperty": "{not json"}}]}})");
    auto* old = load<QXLayerJson1x>("old_spine.json");
    ASSERT_NE(old, nullptr);
    QXSkeletonAnimation* s = old->getSubSkeleton("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAnimationName(0), "aniAction");
    // Only s is left of the three views; the two failures do not stop the rest of the file from
    // loading.
    EXPECT_EQ(old->getSubNodeCount(), 1);
    // The data cache is a singleton that outlives the fixture, so it is emptied here to keep later
    // tests from finding this skeleton data in it.
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
}

}  // namespace
