#pragma once
// The toolkit's button: an image view with an optional title, a press animation, an idle
// animation, an optional jump and a click sound. It reacts through the mix-in's hooks; the game
// sets its click callback with setOnClick as on any toolkit node.
//
// Press animations (ClickAniType): 0 none; 1 a bounce on click (a click that comes while the
// bounce runs is dropped: no sound, no callback); 2 a squash while pressed that springs back on
// release, or when the finger slides off (then no click). Type 2 buttons never move.
// Idle animations (NormalAniType): 0 none; 1 a bounce every 5 s; 2 breathing; 3 alternating
// squash on x and y. Every scale is relative to the mix-in's saved X scale, saved when the
// button's entering transition finishes.
//
// Animations run under fixed action tags (kTag...). Main thread only.
#include <string>

#include "toolkit/QXSpriteImageView.h"

namespace engine {
class Label;
}  // namespace engine

class QXButton : public QXSpriteImageView {
public:
    using ClickAniType = int;
    using NormalAniType = int;
    static constexpr ClickAniType kClickAniNone = 0;
    static constexpr ClickAniType kClickAniBounce = 1;
    static constexpr ClickAniType kClickAniSquash = 2;
    static constexpr NormalAniType kNormalAniNone = 0;
    static constexpr NormalAniType kNormalAniBounce = 1;
    static constexpr NormalAniType kNormalAniBreath = 2;
    static constexpr NormalAniType kNormalAniSquash = 3;

    static constexpr int kTagClickBounce = 6387;
    static constexpr int kTagNormal = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPress = 6390;
    static constexpr int kTagRelease = 6391;

    // Defaults for buttons created afterwards (0, 0 and "" to begin with).
    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name) { s_defaultClickSoundName = name; }

    // A button of the picture (premultiplied); null when it cannot be loaded.
    static QXButton* create(const char* file);
    // An empty button (the layout loader gives it its picture).
    static QXButton* create();

    // Switches keep-content-size on.
    QXButton();

    // ---------------------------------------------------------------- title
    // The plain label is created on demand (invisible, centred, in the protected node at z 1).
    // Shown only for a non-empty text; null means empty.
    void setTitle(const char* text);
    // A TrueType (or system-font) title, only when the button has no title label yet.
    void setTitle(const char* text, const char* fontFile, float size, const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const char* fontName, float size, const engine::Color3B& color);
    void setTitleFont(const char* fontFile);
    void setTitleColor(const engine::Color3B& color);
    // A TrueType title takes the size truncated to an integer; others the system font size.
    void setTitleFontSize(float size);
    engine::Label* getTitleControl() const { return _titleLabel; }

    // ---------------------------------------------------------------- animations
    // Type 2 on a running button also makes it move-able (the squash needs the drag events).
    void setClickAniType(ClickAniType type);
    virtual ClickAniType getClickAniType() const { return _clickAniType; }
    // Restarts the idle animation when the button runs.
    void setNormalAniType(NormalAniType type);
    virtual NormalAniType getNormalAniType() const { return _normalAniType; }
    // (Re)starts the idle animation of the current type.
    void playNormalAni();
    // The click bounce; false (nothing done) while one runs.
    bool playClickAniScale();
    // A bob up and down three times, then 3 s of rest, forever.
    void playJumpAni();
    bool isPressed() const { return _pressed; }

    // ---------------------------------------------------------------- sound
    virtual const std::string& getClickSoundName() const { return _clickSoundName; }
    // Key of the sound effect played on click; empty plays none.
    virtual void setClickSoundName(const std::string& name) { _clickSoundName = name; }

    // ---------------------------------------------------------------- hooks
    void doEventClick(engine::Node* node, QXTouchEvent* event) override;
    bool doEventTouchAble(engine::Node* node, QXTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, QXTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, QXTouchEvent* event) override;
    // Saves the scale, starts the idle animation, and makes type-2 buttons move-able.
    void onEnterTransitionDidFinish() override;

protected:
    // The plain title label when there is none yet.
    void checkLabelControl();
    // Adds a new title label centred in the protected node at z 1.
    void attachTitleLabel(engine::Label* label);
    void runPressSquash();

    engine::Label* _titleLabel = nullptr;  // a child of the protected node
    ClickAniType _clickAniType = s_defaultClickAniType;
    NormalAniType _normalAniType = s_defaultNormalAniType;
    std::string _clickSoundName = s_defaultClickSoundName;
    bool _pressed = false;
};
