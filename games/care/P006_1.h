#pragma once
// The panda's foot game (game 11): the hair is shaved off the hurt foot, the X-ray machine's
// window finds the broken bone, five loose bones are put back on their places, the plaster cast
// is laid on the foot, and the child decorates it (pens, colours, textures, stickers). The
// decorated cast is saved as a picture in the temporary folder, which the clinic map then shows
// on the panda.
//
// Steps (_step): 0 intro zoom, 1 shave, 2 X-ray, 3 bone puzzle, 4 plaster, 5 decoration, 6 end.
// The per-frame update runs only in step 2 (the X-ray hum). Main thread only.
#include <array>
#include <string>

#include "engine/base/Types.h"
#include "foundation/GameNumber.h"
#include "games/care/CoverageSurface.h"
#include "games/care/TreatmentScene.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine
class DrawLayer;
class QXLayer;
class QXScrollLayer;
class QXSprite;
class QXTouchEvent;
class TZClippingNode;

class P006_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP006_1, "game/json/p006_panda_game01.json", "ani_panda", 10,
                                             "aniSadidle", 0, true};
    static constexpr int kBoneCount = 5;
    static constexpr int kPlanCount = 3;
    static constexpr int kCategoryCount = 4;    // pen, colour, texture, sticker
    static constexpr int kPenCount = 13;
    static constexpr int kIdleFloatTag = 3;     // the bones' idle float
    static constexpr float kXRayReach = 100;    // the window counts as on the target this close
    static constexpr float kXRayDrop = 350;     // the machine drops in from this far above
    static constexpr float kXRayLowMargin = 120;  // the window never rests lower than min Y + this
    static constexpr float kSidebarParked = 250;  // side bar and drawer wait this far right of the edge
    static constexpr const char* kCastPictureName = "p006_diy_foot.png";

    // Drawer moves (showSecondScroll).
    enum class Drawer { Open, Close, Switch };

    ~P006_1() override;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }

    // The cast picture's file: the temporary folder with the name appended, or "" when the Java
    // side gives no folder.
    static std::string castPicturePath();

    // ---- set-up (after the frame's animal and tray, in this order)
    void initShaveStep();
    void initXRay();
    void initBoneLayer();
    void initGypsum();
    void initGypsumSlideBar();

    // ---- step 1: the shave
    bool onClipperTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onClipperWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onClipperTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 2: the X-ray machine
    void showXRay();
    bool onXRayMachineTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onXRayMachineWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onXRayMachineTouchEnded(engine::Node* node, QXTouchEvent* event);
    void onXRayMachineClicked(engine::Node* node, QXTouchEvent* event);

    // ---- step 3: the bone puzzle
    void showBoneLayer();
    void addAdleAction(engine::Node* node, float delay);
    void stopAdleAction(engine::Node* node);
    bool onBadBoneTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBadBoneWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBadBoneTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 4: the plaster
    bool onGypsumLayerTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onGypsumLayerWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onGypsumLayerTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 5: the decoration
    void showLayer();
    void showSecondScroll(Drawer direction);
    void changePen(int penIndex);
    void drawLayerAble(int penIndex, engine::Node* node, QXTouchEvent* event);
    void drawLayerMoving(engine::Node* node, QXTouchEvent* event);
    void drawLayerEnd(engine::Node* node, QXTouchEvent* event);
    void drawLayerFlower(QXSprite* sticker);
    bool onMainItemTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMainItemWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMainItemTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPenTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPenWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPenTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onColorTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onColorWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onColorTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onTextureTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onTextureWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onTextureTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onTattooTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onTattooWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onTattooTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPenCanvasTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPenCanvasWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPenCanvasTouchEnded(engine::Node* node, QXTouchEvent* event);
    void onDiyResetButtonClicked(engine::Node* node, QXTouchEvent* event);
    // The next-step button in step 5: the happy panda, the cast picture saved, the side bar out.
    void onNextButtonClick() override;
    // Captures "layerDiyFoot" and writes it as the cast picture; false (logged) when there is no
    // folder or the file cannot be written. A failed save leaves no picture of an earlier play.
    bool saveCastPicture();

    // ---- read by tests
    const CoverageStep& getHairStep() const { return _hair; }
    int getPlacedBones() const { return _placedBones; }
    bool isXRayOnTarget() const { return _xrayOnTarget; }
    int getMainIndex() const { return _mainIndex; }
    int getPenIndex() const { return _penIndex; }
    bool isSidebarBusy() const { return _sidebarBusy; }
    DrawLayer* getDrawLayer() const { return _drawLayer; }

protected:
    void initTools() override;
    void runStep(int step) override;
    void updateStep(float dt) override;

    // The list of a category (0 .. 3).
    QXScrollLayer* list(int category) const { return _lists[category]; }
    // A selection mark of a list: made at the item's place the first time, moved there later.
    void markItem(QXSprite*& mark, const char* file, engine::Node* item);
    // The press of a list item: all actions stopped, scaled to its saved scale x factor in 0.1 s.
    static void pressItem(engine::Node* item, float factor);
    static void releaseItem(engine::Node* item);
    // A decoration touch is taken only in step 5, until the next-step button was tapped.
    bool decorating() const { return _step == 5 && !_diyFinished; }
    void openDrawer();
    void closeDrawer(Callback done);
    void chooseColour(engine::Node* item, QXSprite* target, const char* pattern, QXSprite*& mark, const char* markFile);

    CoverageStep _hair;                          // the hair over the foot ("panda_foot_hair")
    engine::ParticleSystem* _footParticle = nullptr;  // "particle_foot", the praise particle
    QXSprite* _tipsLine = nullptr;               // "tips_line", blinks over the hair in step 1
    bool _hairTouched = false;                   // the probe met the hair during the current drag

    TZClippingNode* _xrayClipper = nullptr;      // the X-ray window
    QXLayer* _xrayMachine = nullptr;             // "layer_xray"
    QXSprite* _xrayBack = nullptr;               // "xray_back", the window part
    QXSprite* _xrayTips = nullptr;               // "xray_tips", the target on the foot
    bool _xrayOnTarget = false;
    bool _xrayGrabbed = false;

    QXLayer* _boneGame = nullptr;                // "layer_bonegame"
    int _placedBones = 0;
    int _bonePlan = 0;                           // the arrangement shown, 0 .. 2
    std::array<QXSprite*, kBoneCount> _bones{};  // the shown arrangement's "badBone01" .. "badBone05"

    QXLayer* _footDiy = nullptr;                 // "layerFootDiy", where plaster and stickers drop
    QXSprite* _castColor = nullptr;              // "gypsum_color_pos"
    QXSprite* _castTexture = nullptr;            // "gypsum_texture_pos"
    QXLayer* _gypsum = nullptr;                  // "layer_gypsum", the plaster tool

    DrawLayer* _drawLayer = nullptr;             // strokes and stickers over the cast
    QXLayer* _sidebar = nullptr;                 // "layer_sidebar"
    QXLayer* _sidebarMini = nullptr;             // "layer_sidebarmini", the drawer
    std::array<QXScrollLayer*, kCategoryCount> _lists{};  // "ScrollView_01" .. "ScrollView_04"
    int _mainIndex = -1;                         // open category, -1 for none
    bool _sidebarBusy = false;                   // the drawer is moving
    QXSprite* _penLight = nullptr;
    QXSprite* _colorLight = nullptr;
    QXSprite* _textureLight = nullptr;
    QXLayer* _diyFoot = nullptr;                 // "layerDiyFoot", drawn on and captured
    int _penIndex = -1;
    bool _diyFinished = false;                   // the next-step button was tapped
};
