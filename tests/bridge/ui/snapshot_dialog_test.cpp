// The snapshot dialog on the test layout (tests/data/ui/game/json/snapshot.json): the picture's
// aspect fit, the timelines and the mask, the close route and the buttons, and layouts it must
// refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "bridge/ui/HVSnapshotLayerJson.h"
#include "engine/base/Clock.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "toolkit/QXLayerJson.h"

using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using testing_support::stepSeconds;

namespace {

// Relative to the ui folder of the test data; the test of refused layouts joins it to that folder
// to read the text itself.
const char* const kLayout = "game/json/snapshot.json";

// Opens the dialog over a solid picture and logs its callbacks as strings in one shared list, so a
// test can check which handlers ran and also in what order.
class SnapshotDialogTest : public ui_test::UiTest {
protected:
    // Passes no parent and z-order 100. The handlers are attached after snapShow returns, so a
    // callback fired inside it wouldn't be logged. The result is null when the layout is refused,
    // and callers check for that before going on.
    HVSnapshotLayerJson* snap(int width, int height, const Color4B& colour = Color4B(0, 0, 200, 255)) {
        auto* dialog = HVSnapshotLayerJson::snapShow(kLayout, ui_test::solidTexture(width, height, colour), nullptr, 100);
        if (dialog) {
            dialog->setOnDialogShown([this](HVModalDialog*) { events.push_back("shown"); });
            dialog->setOnDialogClose([this](HVModalDialog*) { events.push_back("close"); });
            dialog->setOnButtonClick([this](Node* node, QXTouchEvent*) {
                events.push_back("button " + node->getName());
            });
        }
        return dialog;
    }
    // Both helpers work in world coordinates, so the scaling of the layers above a node is
    // included and the centre can serve directly as a tap point.
    static Rect box(const Node* node) { return QXUtils::calculateAABBInWorld(node); }
    static Vec2 centre(const Node* node) {
        const Rect r = box(node);
        return Vec2(r.getMidX(), r.getMidY());
    }

    std::vector<std::string> events;
};

}  // namespace

// The picture is first stretched to fill its 150 x 100 area, then mainLayer is scaled unevenly to
// give the aspect back. For 160 x 60 the scales are 0.9375 and 1.6667, so mainLayer is widened by
// 1.7778: the area becomes 266.7 x 100, the same 2.667 as 160 / 60.
TEST_F(SnapshotDialogTest, PictureKeepsItsAspectAndTheButtonsTheirShape) {
    struct Case {
        const char* what;
        int width, height;
    };
    const Case cases[] = {{"wide picture", 160, 60}, {"tall picture", 60, 120}, {"screen-shaped picture", 200, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVSnapshotLayerJson* dialog = snap(c.width, c.height);
        ASSERT_NE(dialog, nullptr);
        QXLayerJson* layout = dialog->getLayerJson();
        QXSprite* picture = dialog->getPictureSprite();
        QXLayer* pic = layout->getSubLayer("pic");
        QXLayer* mainLayer = layout->getSubLayer("mainLayer");

        EXPECT_EQ(picture->getParent(), pic);
        EXPECT_TRUE(!pic->hasProtectedNode() || pic->getProtectedNode()->getChildren().empty())
            << "the layout's own background of \"pic\" is gone";
        const float sx = 150.0f / c.width, sy = 100.0f / c.height;
        EXPECT_FLOAT_EQ(picture->getScaleX(), sx);
        EXPECT_FLOAT_EQ(picture->getScaleY(), sy);
        EXPECT_EQ(picture->getBlendFunc(), engine::BlendFunc::DISABLE);

        // On screen the picture has its own aspect, and the whole dialog fits the window.
        const Rect shown = box(picture);
        // The fit to the window scales both directions alike, so it cancels out of this ratio.
        EXPECT_NEAR(shown.size.width / shown.size.height, static_cast<float>(c.width) / c.height, 1e-3);
        const Rect frame = box(layout->getSubNode("bg"));
        EXPECT_LE(frame.size.width, ui_test::kWindowW + 1e-3);
        EXPECT_LE(frame.size.height, ui_test::kWindowH + 1e-3);
        // The vertical scale holds just the fit to the window, while the horizontal one also holds
        // the aspect correction sy / sx. That is why the fit is read from y.
        const float fit = mainLayer->getScaleY();
        EXPECT_NEAR(mainLayer->getScaleX(), sy / sx * fit, 1e-4);

        // The buttons are as square as before, shrunk only by the fit to the window.
        const Rect closeBox = box(layout->getSubNode("close"));
        EXPECT_NEAR(closeBox.size.width, 16 * fit, 1e-3);
        EXPECT_NEAR(closeBox.size.height, 16 * fit, 1e-3);
        const Rect buttonBox = box(layout->getSubNode("button1"));
        EXPECT_NEAR(buttonBox.size.width, 30 * fit, 1e-3);
        EXPECT_NEAR(buttonBox.size.height, 14 * fit, 1e-3);
        // Removed before the next case, so that dialogs don't pile up in the scene.
        dialog->removeFromParent();
    }
}

TEST_F(SnapshotDialogTest, MaskStaysClearThroughTheFlashThenFadesInOverTheShow) {
    HVSnapshotLayerJson* dialog = snap(200, 150);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), scene) << "over the running scene";
    EXPECT_EQ(dialog->getLocalZOrder(), 100);
    engine::LayerColor* mask = dialog->getMaskLayer();
    stepSeconds(0.08f);
    EXPECT_EQ(mask->getOpacity(), 0) << "clear during the flash";
    EXPECT_GT(dialog->getLayerJson()->getSubNode("flash")->getOpacity(), 0);
    stepSeconds(0.04f + 0.25f);
    EXPECT_FLOAT_EQ(dialog->getMaskDuration(), 0.5f) << "the length of aniShow";
    EXPECT_NEAR(mask->getOpacity(), 80, 15) << "about half way through aniShow";
    // The shown callback belongs to the end of aniShow, so nothing may be logged half way.
    EXPECT_TRUE(events.empty());
    stepSeconds(0.28f);
    EXPECT_EQ(events, std::vector<std::string>{"shown"});
    EXPECT_EQ(mask->getOpacity(), HVModalDialog::kDefaultMaskOpacity);
}

// The three routes must look the same from outside: even a direct close() call reports the close
// button to the button handler, after the close callback.
TEST_F(SnapshotDialogTest, EveryCloseRouteTellsTheCloseThenTheButtonHandlerAndRemovesTheDialog) {
    enum Route { kCloseButton, kBackKey, kCloseCall };
    for (Route route : {kCloseButton, kBackKey, kCloseCall}) {
        SCOPED_TRACE(route);
        events.clear();
        HVSnapshotLayerJson* dialog = snap(200, 150);
        ASSERT_NE(dialog, nullptr);
        // Leaving the scene drops the scene's reference to the dialog. Without this one, the
        // checks after the removal could read a destroyed object.
        const engine::RefPtr<HVSnapshotLayerJson> keep(dialog);  // looked at after it has left the scene
        // Long enough for the flash and aniShow to finish. The log is then cleared, so that
        // "shown" doesn't mix with the events of closing.
        stepSeconds(0.7f);
        events.clear();
        engine::Clock::advanceMs(1000);
        switch (route) {
            case kCloseButton: tap(centre(dialog->getLayerJson()->getSubNode("close"))); break;
            case kBackKey: pressBack(); break;
            case kCloseCall: dialog->close(-1); break;
        }
        EXPECT_EQ(events, (std::vector<std::string>{"close", "button close"}));
        EXPECT_FLOAT_EQ(dialog->getMaskDuration(), 0.3f) << "the length of aniClose";
        // aniClose takes 0.3 s and the removal follows 0.1 s later, at 0.4 s. The checks at 0.35 s
        // and 0.45 s lie on either side of that moment.
        stepSeconds(0.35f);
        EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
        EXPECT_EQ(dialog->getParent(), scene) << "still there 0.05 s after aniClose";
        stepSeconds(0.1f);
        EXPECT_EQ(dialog->getParent(), nullptr) << "removed 0.1 s after aniClose";
    }
}

// A tap on the icon, the button's first child, must count as a tap on the button and carry the
// name button1, not icon. The log isn't cleared here, so it still begins with "shown".
TEST_F(SnapshotDialogTest, ActionButtonsAnswerOverTheirFirstChildToo) {
    HVSnapshotLayerJson* dialog = snap(200, 150);
    ASSERT_NE(dialog, nullptr);
    stepSeconds(0.7f);
    QXLayerJson* layout = dialog->getLayerJson();
    QXBase* button = layout->getSubBase("button1");
    EXPECT_EQ(button->getEffectOpacity(), 128);
    tap(centre(layout->getSubNode("icon")));  // outside the button's own picture
    stepSeconds(0.3f);
    tap(centre(layout->getSubNode("button1")));
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "button button1", "button button1"}));
    // A label name the layout doesn't have must be tolerated; the call just has to return.
    dialog->setButtonLabelString("no such label", "ignored");
}

// Each round renames one required node in a copy of the good layout, so the refusal can be put
// down to that single name.
TEST_F(SnapshotDialogTest, LayoutsWithoutPicMainLayerOrBgAreRefused) {
    std::ifstream in(std::string(CLINIC_TEST_DATA_DIR) + "/ui/" + kLayout);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* name : {"pic", "mainLayer", "bg"}) {
        SCOPED_TRACE(name);
        std::string layout = text.str();
        const std::string key = std::string("\"Name\": \"") + name + "\"";
        // The search depends on the exact spacing in the JSON. If it found nothing, replace would
        // throw on the npos position, so the test stops here first.
        ASSERT_NE(layout.find(key), std::string::npos);
        layout.replace(layout.find(key), key.size(), "\"Name\": \"renamed\"");
        const std::string file = std::string("broken_") + name + ".json";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before snapShow opens it.
        std::ofstream(std::filesystem::path(folder) / file) << layout;

        testing_support::LogCapture log;
        // A refused dialog must not leave a half-built node in the scene, so the child count is
        // compared before and after.
        const size_t children = scene->getChildrenCount();
        EXPECT_EQ(HVSnapshotLayerJson::snapShow(file, ui_test::solidTexture(8, 8, Color4B(1, 2, 3, 255)), nullptr, 0),
                  nullptr);
        EXPECT_TRUE(log.contains("lacks \"pic\", \"mainLayer\" or \"bg\""));
        EXPECT_EQ(scene->getChildrenCount(), children);
    }
    EXPECT_EQ(HVSnapshotLayerJson::snapShow("no/such/layout.json", ui_test::solidTexture(8, 8, Color4B(1, 2, 3, 255)),
                                            nullptr, 0),
              nullptr);
}

// This form takes a file name and makes that file the kept screenshot, so the sprite shares the
// texture cached under the same name. The test passes another parent and z 55 to show that the
// dialog still goes into the running scene at 0.
TEST_F(SnapshotDialogTest, PictureFileFormAdoptsTheFileOverTheRunningScene) {
    const std::string file = picture("shot.png", 40, 30, Color4B(0, 200, 0, 255));
    Node* elsewhere = Node::create();
    scene->addChild(elsewhere);
    auto* dialog = HVSnapshotLayerJson::snapShow(kLayout, file, elsewhere, 55);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), scene) << "the given parent and z are not used";
    EXPECT_EQ(dialog->getLocalZOrder(), 0);
    EXPECT_EQ(QXUtils::getLastScreenShotFile(), file);
    EXPECT_EQ(dialog->getPictureSprite()->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(file));
}

// The shown dialog as a user sees it: written to test-output/snapshot_dialog.png.
TEST_F(SnapshotDialogTest, ShownDialogLooksRight) {
    // On white the darkening can be calculated: 255 x (1 - 150/255) = 105 for each colour channel.
    auto* backdrop = engine::LayerColor::create(Color4B(255, 255, 255, 255));
    scene->addChild(backdrop);
    HVSnapshotLayerJson* dialog = snap(160, 60, Color4B(0, 0, 200, 255));
    ASSERT_NE(dialog, nullptr);
    stepSeconds(0.7f);
    const testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "snapshot_dialog");
    // The mask darkens what lies outside the dialog: 255 x (1 - 150/255).
    const testing_support::Rgba corner = frame.at(2, 2);
    EXPECT_COLOR_NEAR(corner, testing_support::Rgba(105, 105, 105, corner.a), 3);
    // The centre is used as a pixel index, which needs one pixel to a point in this window. The
    // picture must keep its full blue, since it is drawn above the mask.
    const Vec2 p = centre(dialog->getPictureSprite());
    EXPECT_COLOR_NEAR(frame.at(static_cast<int>(p.x), static_cast<int>(p.y)), testing_support::Rgba(0, 0, 200, 255), 2);
    const Vec2 c = centre(dialog->getLayerJson()->getSubNode("close"));
    EXPECT_COLOR_NEAR(frame.at(static_cast<int>(c.x), static_cast<int>(c.y)), testing_support::Rgba(255, 0, 0, 255), 2);
}
