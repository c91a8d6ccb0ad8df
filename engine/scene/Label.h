#pragma once
// A node that shows text: TrueType fonts through FreeType, the system font (a packaged font that
// covers Chinese), or bitmap fonts (".fnt" descriptions with their page pictures). Text is UTF-8.
// Main thread only.
//
// Layout: lines break at '\n' and, when a width is given (dimensions or a maximum line width),
// before a word that would pass it; CJK characters break anywhere, a word longer than the width
// breaks between letters, and setLineBreakWithoutSpace(true) breaks between any two letters. Lines
// are aligned inside the dimensions (horizontally always, vertically when a height is given). The
// content size is the dimensions where given, else the text's size: the widest line by the pen
// advance, and the number of lines times the font's line height. An outline adds its size on
// every side. Layout happens at once when anything changes, so the content size is right straight
// after setString; it needs no GL context (glyphs reach their texture when the label draws).
//
// Drawing: glyph quads batched by atlas page, shadow first, then the outline, then the letters.
// The text colour and the node's displayed colour multiply; the opacity applies to everything.
//
// Letters: each code point of the string is one letter (getStringLength), '\n' and spaces
// included. getLetter(i) returns a sprite child that shows letter i in place of the label's own
// quad, so that it can be coloured, moved or animated on its own; letters without a picture
// (spaces, line breaks) have none. A letter sprite taken away from the label (removeAllChildren)
// gives the letter back to the label; a layout change keeps the sprites of letters that still
// exist and moves them to their new places.
#include <map>
#include <string>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    enum class LabelType { TTF, BMFONT, SYSTEM_FONT };

    static constexpr float kDefaultSystemFontSize = 12;

    // An empty label in the system font at the default size.
    static Label* create();
    // fontName: a font file when one of that name exists, otherwise the system font.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0);
    // Null when the description or its pages' list cannot be read. imageOffset moves every glyph
    // rectangle (a font packed inside a larger picture).
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    // Several settings laid out once: while a LayoutBatch on the label lives, the changes made to
    // it wait, and the label is laid out when the batch ends, as the last change would have left
    // it. For code that sets up a label it does not read meanwhile (its size, lines or letters).
    // A label that shows letter sprites is laid out at every change, as without a batch.
    class LayoutBatch {
    public:
        explicit LayoutBatch(Label* label);
        ~LayoutBatch();
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;

    private:
        Label* _label;
    };

    Label();
    ~Label() override;
    bool init() override;

    // ---- font
    // A TrueType font; an outline size above 0 switches the outline on (in the outline colour).
    // An empty font file means the system font at the configuration's size, so that a size set
    // this way is kept. False, nothing changed, when the file cannot be loaded.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    // False, nothing changed, when the font cannot be loaded.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    // Switch to the system font (keeping its size) or change its size.
    virtual void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return _systemFontName; }
    virtual void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return _systemFontSize; }
    LabelType getLabelType() const { return _labelType; }
    // The font's line height (0 without a font).
    float getLineHeight() const;

    // ---- text
    virtual void setString(const std::string& text);
    const std::string& getString() const { return _utf8Text; }
    // Letters (code points), line breaks and spaces included.
    int getStringLength() const { return static_cast<int>(_letters.size()); }
    int getStringNumLines() const { return _numLines; }

    // ---- colour and effects
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // TrueType and system fonts: an outline of outlineSize points (a size <= 0 keeps the current
    // one). Bitmap fonts have none (logged).
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // A copy of the text in the shadow colour, moved by offset, under it. A blur is not drawn.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // Outline and shadow off.
    virtual void disableEffect();
    bool isOutlineEnabled() const { return _outlineEnabled; }
    int getOutlineSize() const { return _outlineEnabled ? _ttfConfig.outlineSize : 0; }
    const Color4B& getOutlineColor() const { return _outlineColor; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }

    // ---- layout
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    virtual void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // Zero width or height: that side follows the text.
    virtual void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    // Lines break before passing this width (0: no limit) when no dimensions width is set.
    virtual void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    bool isLineBreakWithoutSpace() const { return _lineBreakWithoutSpace; }

    // ---- letters
    // The sprite of letter i (a child of the label), made on first request; null for an index out
    // of range, a letter without a picture, or when its texture cannot be made.
    virtual Sprite* getLetter(int letterIndex);

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    // One code point of the text. Its definition lies in the atlas, where it stays while the atlas
    // lives (the label holds it); a change of atlas clears the letters' definitions.
    struct Letter {
        char32_t code = 0;
        int line = 0;
        const FontLetterDefinition* def = nullptr;  // null: nothing to show (line breaks, letters the font lacks)
        // While laying out, x is from the line's left edge; afterwards the pen in node space: x at
        // the letter's left, y at its line's top.
        Vec2 pen;

        bool valid() const { return def && def->fill.valid; }  // has a fill picture
        float advance() const { return def ? def->xAdvance : 0.0f; }  // the pen's move past it
        // Where the picture goes, in node space.
        Rect rectOf(const GlyphPicture& picture) const {
            const Size& size = picture.texRect.size;
            return Rect(pen.x + picture.offset.x, pen.y - picture.offset.y - size.height, size.width, size.height);
        }
    };
    struct Batch {
        int page;
        size_t first;
        size_t count;
    };

    void updateColor() override;
    bool setFontAtlas(FontAtlas* atlas, LabelType type);
    void resetFontAtlas(FontAtlas* atlas = nullptr);
    FontAtlas* systemFontAtlas(float size, int outline) const;
    void updateContent();
    void layoutLines();
    void updateLetterSprites();
    void buildQuads();
    bool letterSpritesChanged() const;
    bool hasOwnLetterSprite(size_t index) const;

    LabelType _labelType = LabelType::SYSTEM_FONT;
    RefPtr<FontAtlas> _fontAtlas;
    TTFConfig _ttfConfig;
    std::string _bmFontPath;
    std::string _systemFontName;
    float _systemFontSize = kDefaultSystemFontSize;

    std::string _utf8Text;
    std::vector<Letter> _letters;
    int _numLines = 0;

    Color4B _textColor = Color4B::WHITE;
    bool _outlineEnabled = false;
    Color4B _outlineColor = Color4B::BLACK;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset = Size(2, -2);
    int _shadowBlurRadius = 0;

    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Size _dimensions;
    float _maxLineWidth = 0;
    bool _lineBreakWithoutSpace = false;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendFuncSet = false;

    std::map<int, RefPtr<Sprite>> _letterSprites;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<Batch> _batches;
    std::vector<QuadCommand> _commands;
    bool _quadsDirty = true;
    int _layoutBatches = 0;
    bool _layoutPending = false;
};

}  // namespace engine
