/*
 * Lays out UTF-8 text as glyph quads and queues them for the renderer. The creators and setters
 * store their settings and call updateContent, which fetches a font atlas if one was dropped,
 * places the letters in layoutLines, moves the letter sprites and marks the quads stale. Quads are
 * rebuilt later, in draw, so a colour change costs no layout. The letters point at definitions
 * inside the atlas the label holds, so a change of atlas has to clear those pointers. Sprites
 * handed out by getLetter replace the label's own fill quads while they remain its children.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// In layoutLines such a letter is a word by itself and also ends the word before it: "ab" followed
// by two CJK letters gives three words.
bool isBreakAnywhere(char32_t c) { return utf8::isCjk(c); }

float alignFactor(TextHAlignment a) {
    return a == TextHAlignment::LEFT ? 0.0f : a == TextHAlignment::CENTER ? 0.5f : 1.0f;
}

// The share of the free height that goes above the text, used when the dimensions give a height.
float alignFactor(TextVAlignment a) {
    return a == TextVAlignment::TOP ? 0.0f : a == TextVAlignment::CENTER ? 0.5f : 1.0f;
}

// Scales the colour by its alpha for pages whose texels are premultiplied, rounding down: a
// channel of 200 at alpha 128 becomes 200 * 128 / 255 = 100. The alpha itself stays as it is.
Color4B premultiplied(const Color4B& c, bool premultiply) {
    if (!premultiply) return c;
    return Color4B(static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
                   static_cast<uint8_t>(c.b * c.a / 255), c.a);
}

// Node space has y up while the texture rectangle counts rows from the top, so the smallest v goes
// to the top corners. A texRect with y 10 and height 20 on a page 100 high gives v0 = 0.1 at the
// top and v1 = 0.3 at the bottom.
void setQuad(V3F_C4B_T2F_Quad& q, const Rect& rect, const Rect& texRect, float texW, float texH, const Color4B& c) {
    float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), t = rect.getMaxY();
    float u0 = texRect.getMinX() / texW, u1 = texRect.getMaxX() / texW;
    float v0 = texRect.getMinY() / texH, v1 = texRect.getMaxY() / texH;
    q.tl = {Vec3(l, t, 0), c, Tex2F(u0, v0)};
    q.bl = {Vec3(l, b, 0), c, Tex2F(u0, v1)};
    q.tr = {Vec3(r, t, 0), c, Tex2F(u1, v0)};
    q.br = {Vec3(r, b, 0), c, Tex2F(u1, v1)};
}

}  // namespace

// ------------------------------------------------------------------------------------- creation

Label* Label::create() { return createObject<Label>(); }

// The fields are set directly rather than through the setters, so that the one layout run by
// setString at the end sees them together.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    label->_systemFontName = fontName;
    label->_systemFontSize = fontSize;
    label->_ttfConfig.fontSize = fontSize;
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->setString(text);
    return label;
}

// The font is settled first, since a failed load ends the creation; the dimensions and alignment
// go in before setString, whose layout reads them.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (fontFilePath.empty()) return nullptr;
    Label* label = create();
    if (!label || !label->setTTFConfig(TTFConfig(fontFilePath, fontSize))) return nullptr;
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->setString(text);
    return label;
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            float maxLineWidth) {
    if (ttfConfig.fontFilePath.empty()) return nullptr;
    Label* label = create();
    if (!label || !label->setTTFConfig(ttfConfig)) return nullptr;
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = maxLineWidth;
    label->setString(text);
    return label;
}

// A bitmap font brings its own size, so the label takes a line width limit here but no font size.
Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                               TextHAlignment hAlignment, float maxLineWidth, const Vec2& imageOffset) {
    Label* label = create();
    if (!label || !label->setBMFontFilePath(bmfontFilePath, imageOffset)) return nullptr;
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = maxLineWidth;
    label->setString(text);
    return label;
}

Label::Label() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    // Letter sprites take the label's colour and opacity on top of their own.
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Label::~Label() = default;

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    static const std::string kProgram = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;  // built once
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kProgram));
    // The system font is opened when the label first needs it (it may never).
    return true;
}

// ------------------------------------------------------------------------------------- fonts

FontAtlas* Label::systemFontAtlas(float size, int outline) const {
    // A name that is no font file (a family name such as "Arial") means the packaged font.
    // Both paths are resolved already: the cache need not look them up again.
    std::string file = FontFreeType::resolveFontPath(_systemFontName);
    // An empty result from the lookup, or a file that yields no atlas, both end at the packaged
    // font below.
    FontAtlas* atlas = file.empty() ? nullptr : FontAtlasCache::getFontAtlasTTFAtPath(file, size, outline);
    if (atlas) return atlas;
    return FontAtlasCache::getFontAtlasTTFAtPath(FontFreeType::systemFontPath(), size, outline);
}

// Takes the atlas and the label type together. The default blend function is restored with the new
// font unless setBlendFunc has chosen one, which then outlives font changes.
bool Label::setFontAtlas(FontAtlas* atlas, LabelType type) {
    if (!atlas) return false;
    resetFontAtlas(atlas);
    _labelType = type;
    if (!_blendFuncSet) _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    return true;
}

// The new atlas is fetched before a named font's configuration is stored, so a file that cannot be
// loaded leaves the label as it was. The empty file name takes its own path: there the settings
// are kept even when no atlas was found.
bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    TTFConfig config = ttfConfig;
    config.outlineSize = std::max(0, config.outlineSize);
    if (config.fontFilePath.empty()) {
        // No file: the system font at this size, so that a size given this way is not lost.
        FontAtlas* atlas = systemFontAtlas(config.fontSize, config.outlineSize);
        // Both size fields are written because updateContent refetches a system font by
        // _systemFontSize, not by the configuration.
        _ttfConfig = config;
        _systemFontSize = config.fontSize;
        _outlineEnabled = config.outlineSize > 0;
        _labelType = LabelType::SYSTEM_FONT;
        if (atlas) {
            setFontAtlas(atlas, LabelType::SYSTEM_FONT);
        } else if (_fontAtlas) {
            // The old font must not go on showing under the new settings; updateContent then tries
            // the system font once more.
            resetFontAtlas();
        }
        updateContent();
        return atlas != nullptr;
    }
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (!atlas) {
        ENGINE_LOG("font %s cannot be used", config.fontFilePath.c_str());
        return false;
    }
    // updateContent rebuilds the atlas request from this copy after the outline has changed, so it
    // has to match the atlas in use.
    _ttfConfig = config;
    _outlineEnabled = config.outlineSize > 0;
    setFontAtlas(atlas, LabelType::TTF);
    updateContent();
    return true;
}

// As with a TrueType file, nothing is touched until the atlas is there. Unlike the other two
// types, a bitmap atlas is not refetched by updateContent, so it has to stay held while the label
// has this type.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) return false;
    _bmFontPath = bmfontFilePath;
    setFontAtlas(atlas, LabelType::BMFONT);
    updateContent();
    return true;
}

// Clearing the file path and dropping the atlas makes updateContent resolve the new name through
// systemFontAtlas, at the size held in _systemFontSize.
void Label::setSystemFontName(const std::string& fontName) {
    _systemFontName = fontName;
    _ttfConfig.fontFilePath.clear();
    _labelType = LabelType::SYSTEM_FONT;
    if (_fontAtlas) resetFontAtlas();
    updateContent();
}

// On a label of another type the size is merely remembered, for a later change to the system font.
void Label::setSystemFontSize(float fontSize) {
    _systemFontSize = fontSize;
    if (_labelType != LabelType::SYSTEM_FONT) return;
    _ttfConfig.fontSize = fontSize;
    if (_fontAtlas) resetFontAtlas();
    updateContent();
}

// Called without an argument it drops the atlas, and the next updateContent fetches one that fits
// the current settings. When the same atlas is set again the definitions remain valid and are
// kept.
void Label::resetFontAtlas(FontAtlas* atlas) {
    // The letters' definitions belong to the atlas left: until the next layout they show nothing.
    if (atlas != _fontAtlas.get())
        for (Letter& l : _letters) l.def = nullptr;
    _fontAtlas.reset(atlas);
}

float Label::getLineHeight() const { return _fontAtlas ? _fontAtlas->getLineHeight() : 0.0f; }

// ------------------------------------------------------------------------------------- text and effects

void Label::setString(const std::string& text) {
    // An unchanged text needs no layout. An empty text goes on regardless, because the creators
    // rely on this call to apply the dimensions they have just set.
    if (text == _utf8Text && !_letters.empty()) return;
    _utf8Text = text;
    // A byte that starts no valid sequence becomes U+FFFD on its own, so that a damaged text still
    // shows (and counts) everything around the damage.
    _letters.clear();
    _letters.reserve(text.size());  // at most one letter a byte
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t length = utf8::decode(text, i, c);
        _letters.emplace_back().code = length ? c : U'\uFFFD';
        // A decoded length of 0 means an invalid sequence; stepping one byte keeps the loop
        // moving. The bytes 'A', 0xFF, 'B' become three letters with U+FFFD in the middle.
        i += length ? length : 1;
    }
    updateContent();
}

// The colour is baked into the quads, so they are rebuilt without a layout. Letter sprites already
// made keep the colour they were given at creation.
void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    _quadsDirty = true;
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _outlineColor = outlineColor;
    if (_labelType == LabelType::BMFONT) {
        ENGINE_LOG("bitmap-font labels have no outline");
        return;
    }
    // A size of 0 or less leaves the stored one, so a call can change the colour alone; if the
    // stored size is 0 too, the outline stays off.
    if (outlineSize > 0) _ttfConfig.outlineSize = outlineSize;
    bool wasEnabled = _outlineEnabled;
    _outlineEnabled = _ttfConfig.outlineSize > 0;
    // The ring pictures belong to an atlas made for one outline size, so switching the outline or
    // giving a size means another atlas and, as the padding changes with it, another layout.
    if (_outlineEnabled != wasEnabled || outlineSize > 0) {
        if (_fontAtlas) resetFontAtlas();
        updateContent();
    }
    _quadsDirty = true;
}

// The shadow reuses the fill and outline pictures and does not count towards the content size, so
// new quads are enough.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _shadowEnabled = true;
    _shadowColor = shadowColor;
    _shadowOffset = offset;
    _shadowBlurRadius = blurRadius;
    _quadsDirty = true;
}

void Label::disableEffect() {
    _shadowEnabled = false;
    if (_outlineEnabled) {
        _outlineEnabled = false;
        _ttfConfig.outlineSize = 0;
        // A bitmap atlas is kept, because updateContent would not fetch it again.
        if (_fontAtlas && _labelType != LabelType::BMFONT) resetFontAtlas();
        updateContent();
    }
    _quadsDirty = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Negative sides become 0, which means that the side follows the text.
    Size size(std::max(0.0f, width), std::max(0.0f, height));
    if (size == _dimensions) return;
    _dimensions = size;
    updateContent();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    if (maxLineWidth == _maxLineWidth) return;
    _maxLineWidth = std::max(0.0f, maxLineWidth);
    updateContent();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == _lineBreakWithoutSpace) return;
    _lineBreakWithoutSpace = breakWithoutSpace;
    updateContent();
}

// From here on the caller's choice holds for pages with straight alpha too, and getLetter passes
// it to new sprites.
void Label::setBlendFunc(const BlendFunc& blend) {
    _blendFunc = blend;
    _blendFuncSet = true;
}

// The displayed colour and opacity are multiplied into the quads' vertices, so a change of either
// makes them stale.
void Label::updateColor() { _quadsDirty = true; }

// ------------------------------------------------------------------------------------- layout

Label::LayoutBatch::LayoutBatch(Label* label) : _label(label) {
    // A count rather than a flag, so that batches on the same label can nest. A null label is
    // accepted and makes the batch do nothing.
    if (_label) ++_label->_layoutBatches;
}

Label::LayoutBatch::~LayoutBatch() {
    // The decrement comes before the test for pending work, so an inner batch lowers the count and
    // leaves the layout to the last one. The count has to be 0 by the time updateContent runs, or
    // the layout would be put off again.
    if (!_label || --_label->_layoutBatches > 0 || !_label->_layoutPending) return;
    _label->_layoutPending = false;
    _label->updateContent();
}

// The common end of the setters that affect layout. The order matters: layoutLines needs the atlas
// for its definitions and metrics, and the sprites are moved to the pens that layoutLines leaves.
void Label::updateContent() {
    // A label with letter sprites does not wait, since those sprites have to follow the layout.
    if (_layoutBatches > 0 && _letterSprites.empty()) {
        _layoutPending = true;
        return;
    }
    if (!_fontAtlas && _labelType != LabelType::BMFONT) {
        // TrueType atlases are dropped when the outline changes; fetch the one now wanted.
        int outline = _outlineEnabled ? _ttfConfig.outlineSize : 0;
        FontAtlas* atlas = nullptr;
        if (_labelType == LabelType::TTF)
            atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(_ttfConfig.fontFilePath, _ttfConfig.fontSize, outline));
        else
            atlas = systemFontAtlas(_systemFontSize, outline);
        if (atlas) setFontAtlas(atlas, _labelType);
    }
    layoutLines();
    updateLetterSprites();
    _quadsDirty = true;
}

// Works in two stages. The first breaks the text into lines, with pens measured from each line's
// left edge; the second derives the content size from the line widths and turns the pens into node
// space. The letters of one line are consecutive, which the second stage depends on.
void Label::layoutLines() {
    _numLines = 0;
    for (Letter& l : _letters) {
        l.line = 0;
        l.pen = Vec2::ZERO;
        l.def = _fontAtlas && l.code != U'\n' ? _fontAtlas->getLetterDefinition(l.code) : nullptr;
    }
    if (!_fontAtlas) {
        // The qualified call goes to the base class directly, without virtual dispatch. Without a
        // font there is nothing to measure, so the sides not given are 0.
        Node::setContentSize(_dimensions);
        return;
    }
    FontAtlas& atlas = *_fontAtlas;
    const float pad = _outlineEnabled ? static_cast<float>(atlas.getOutlineSize()) : 0.0f;
    const float lineHeight = atlas.getLineHeight();
    float limit = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    // Zero stands for no limit, so a limit narrower than its padding is held at 1 instead: width
    // 200 with outline 3 leaves 194, while width 4 would leave -2 and otherwise switch wrapping
    // off.
    const float maxWidth = limit > 0 ? std::max(1.0f, limit - 2 * pad) : 0.0f;
    const size_t count = _letters.size();

    int line = 0;
    float penX = 0;
    bool lineHasLetters = false;
    auto newLine = [&] {
        ++line;
        penX = 0;
        lineHasLetters = false;
    };
    auto kerning = [&](size_t i) { return atlas.getKerning(_letters[i - 1].code, _letters[i].code); };
    // Kerning applies between neighbours on one line; the first letter of a line gets none, so it
    // starts exactly at 0.
    auto kerningBefore = [&](size_t i) { return (lineHasLetters && i > 0) ? kerning(i) : 0.0f; };
    auto place = [&](size_t i) {
        penX += kerningBefore(i);
        _letters[i].line = line;
        _letters[i].pen.x = penX;
        penX += _letters[i].advance();
        lineHasLetters = true;
    };

    size_t i = 0;
    while (i < count) {
        char32_t c = _letters[i].code;
        if (c == U'\n') {
            // A line break counts as a letter of the line it ends, which keeps letter indices
            // equal to code point positions.
            _letters[i].line = line;
            _letters[i].pen.x = penX;
            newLine();
            ++i;
            continue;
        }
        // White space does not start a new line by itself; it may run past the limit, and
        // lineWidth ignores it. With a limit of 100 and the pen at 95, a space of 10 moves the pen
        // to 105 and the next word wraps.
        if (utf8::isWhitespace(c)) {
            place(i++);
            continue;
        }
        // A word: letters that must stay together on one line.
        size_t end = i + 1;
        if (!_lineBreakWithoutSpace && !isBreakAnywhere(c)) {
            while (end < count && !utf8::isWhitespace(_letters[end].code) && !isBreakAnywhere(_letters[end].code))
                ++end;
        }
        // The whole word is measured, kerning included, before any of it is placed, so that it
        // moves to the next line in one piece. On a line still without letters a break would gain
        // nothing.
        if (maxWidth > 0 && lineHasLetters) {
            float width = kerningBefore(i);
            for (size_t k = i; k < end; ++k) width += _letters[k].advance() + (k > i ? kerning(k) : 0);
            if (penX + width > maxWidth) newLine();
        }
        // With a limit of 100 and letters 30 wide without kerning, three fit (90) and the fourth
        // would reach 120, so it starts a line. A letter wider than the limit is still placed when
        // its line is empty, so the text advances.
        for (size_t k = i; k < end; ++k) {
            // A word wider than the whole line breaks between its letters.
            if (maxWidth > 0 && lineHasLetters && penX + kerningBefore(k) + _letters[k].advance() > maxWidth) newLine();
            place(k);
        }
        i = end;
    }
    // A final line break opens a line that counts: "a\n" has 2 lines, though no letter lies on the
    // second. An empty text has 0.
    _numLines = count == 0 ? 0 : line + 1;

    // A line's width: as far as the pen went past its last letter that is not a space. Lines are
    // runs of letters; a line without letters (after a final line break) is 0 wide.
    auto lineWidth = [&](size_t first, size_t& end) {
        float width = 0;
        // Besides the width, the caller gets end, the first letter of the next line, which it uses
        // to step from line to line.
        for (end = first; end < count && _letters[end].line == _letters[first].line; ++end) {
            const Letter& l = _letters[end];
            if (!utf8::isWhitespace(l.code)) width = std::max(width, l.pen.x + l.advance());
        }
        return width;
    };
    float textWidth = 0;
    for (size_t first = 0, end = 0; first < count; first = end) textWidth = std::max(textWidth, lineWidth(first, end));
    const float textHeight = static_cast<float>(_numLines) * lineHeight;
    // A given side wins as it is, outline included; a side that follows the text adds the padding
    // twice, and an empty text gets 0 without padding.
    Size size(_dimensions.width > 0 ? _dimensions.width : (_numLines ? textWidth + 2 * pad : 0.0f),
              _dimensions.height > 0 ? _dimensions.height : (_numLines ? textHeight + 2 * pad : 0.0f));
    Node::setContentSize(size);

    const float innerWidth = size.width - 2 * pad;
    // A box 200 high with 60 of text, centred and without outline, gives 70 above. Text taller
    // than the box makes this negative: 60 in 40 gives -10, so it sticks out by 10 at both ends.
    const float vOffset = _dimensions.height > 0
                              ? std::round((size.height - 2 * pad - textHeight) * alignFactor(_vAlignment))
                              : 0.0f;
    const float top = size.height - pad - vOffset;
    for (size_t first = 0, end = 0; first < count; first = end) {
        // lineWidth reads the line-relative pens, so it has to run before the loop below
        // overwrites them for this line.
        const float lineLeft = pad + std::round((innerWidth - lineWidth(first, end)) * alignFactor(_hAlignment));
        // Node space has y up, so later lines get smaller values; this is the top edge of the
        // line, from which rectOf measures downwards.
        const float lineTop = top - static_cast<float>(_letters[first].line) * lineHeight;
        for (size_t k = first; k < end; ++k) _letters[k].pen = Vec2(lineLeft + _letters[k].pen.x, lineTop);
    }
}

// ------------------------------------------------------------------------------------- letters

bool Label::hasOwnLetterSprite(size_t index) const {
    // A sprite kept in the map but removed from the label does not count, so the label draws that
    // letter itself again.
    auto it = _letterSprites.find(static_cast<int>(index));
    return it != _letterSprites.end() && it->second->getParent() == this;
}

// Removing a child does not mark the quads stale, so draw asks here whether a letter has come back
// to the label.
bool Label::letterSpritesChanged() const {
    for (const auto& [index, sprite] : _letterSprites)
        if (sprite->getParent() != this) return true;
    return false;
}

// Brings the sprites in line with a new layout by index: a sprite at index 3 shows whatever letter
// 3 now is. Texture, rectangle and position are overwritten; colour, scale and rotation set by the
// caller are left alone.
void Label::updateLetterSprites() {
    for (auto it = _letterSprites.begin(); it != _letterSprites.end();) {
        Sprite* sprite = it->second.get();
        size_t index = static_cast<size_t>(it->first);
        if (sprite->getParent() != this) {
            it = _letterSprites.erase(it);
            continue;
        }
        Texture2D* texture = (index < _letters.size() && _letters[index].valid() && _fontAtlas)
                                 ? _fontAtlas->getTexture(_letters[index].def->fill.page)
                                 : nullptr;
        if (!texture) {
            // The letter is gone or has no picture now. The map's reference keeps the sprite alive
            // until the erase that follows.
            sprite->removeFromParentAndCleanup(true);
            it = _letterSprites.erase(it);
            continue;
        }
        const Letter& l = _letters[index];
        const Rect rect = l.rectOf(l.def->fill);
        sprite->setTexture(texture);
        sprite->setTextureRect(l.def->fill.texRect);
        sprite->setPosition(Vec2(rect.getMidX(), rect.getMidY()));
        ++it;
    }
}

Sprite* Label::getLetter(int letterIndex) {
    if (letterIndex < 0 || static_cast<size_t>(letterIndex) >= _letters.size() || !_fontAtlas) return nullptr;
    const Letter& l = _letters[static_cast<size_t>(letterIndex)];
    if (!l.valid()) return nullptr;
    auto it = _letterSprites.find(letterIndex);
    if (it != _letterSprites.end()) {
        // Repeated calls return the same sprite while it is still a child; one that was taken away
        // is forgotten and a new one is made.
        if (it->second->getParent() == this) return it->second.get();
        _letterSprites.erase(it);
    }
    Texture2D* texture = _fontAtlas->getTexture(l.def->fill.page);
    if (!texture) return nullptr;
    Sprite* sprite = Sprite::createWithTexture(texture, l.def->fill.texRect);
    if (!sprite) return nullptr;
    const Rect rect = l.rectOf(l.def->fill);
    sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The anchor is the middle, so the centre of the glyph's rectangle puts the sprite where the
    // label's own quad was.
    sprite->setPosition(Vec2(rect.getMidX(), rect.getMidY()));
    sprite->setColor(Color3B(_textColor));
    sprite->setOpacity(_textColor.a);
    if (_blendFuncSet) sprite->setBlendFunc(_blendFunc);
    addChild(sprite);
    _letterSprites[letterIndex] = sprite;
    // The label's quad for this letter has to go, or the letter would be drawn twice.
    _quadsDirty = true;
    return sprite;
}

// ------------------------------------------------------------------------------------- drawing

void Label::buildQuads() {
    // Colours, tint and opacity are resolved here once per rebuild, so the passes below just pick
    // one of three colours.
    _quads.clear();
    _batches.clear();
    if (!_fontAtlas) return;
    const float opacity = static_cast<float>(_displayedOpacity) / 255.0f;
    auto scaled = [&](const Color4B& c, bool tint) {
        Color4B out = c;
        // The node's colour tints the fill alone; outline and shadow keep their own colours and
        // take just the opacity: alpha 128 at opacity 128 gives 64.
        if (tint) {
            out.r = static_cast<uint8_t>(c.r * _displayedColor.r / 255);
            out.g = static_cast<uint8_t>(c.g * _displayedColor.g / 255);
            out.b = static_cast<uint8_t>(c.b * _displayedColor.b / 255);
        }
        out.a = static_cast<uint8_t>(std::lround(c.a * opacity));
        return out;
    };
    const Color4B fillColor = scaled(_textColor, true);
    const Color4B outlineColor = scaled(_outlineColor, false);
    const Color4B shadowColor = scaled(_shadowColor, false);
    const Vec2 shadowShift(_shadowOffset.width, _shadowOffset.height);
    const bool outline = _outlineEnabled && _labelType != LabelType::BMFONT;

    // Passes bottom to top; within a pass one batch per atlas page, so that pages never reorder
    // what lies above what.
    enum Pass { SHADOW_OUTLINE, SHADOW_FILL, OUTLINE, FILL };
    for (int pass = SHADOW_OUTLINE; pass <= FILL; ++pass) {
        if ((pass == SHADOW_OUTLINE || pass == SHADOW_FILL) && !_shadowEnabled) continue;
        if ((pass == SHADOW_OUTLINE || pass == OUTLINE) && !outline) continue;
        for (size_t page = 0; page < _fontAtlas->getPageCount(); ++page) {
            Texture2D* texture = _fontAtlas->getTexture(static_cast<int>(page));
            if (!texture) continue;
            const float texW = static_cast<float>(texture->getPixelsWide());
            const float texH = static_cast<float>(texture->getPixelsHigh());
            const bool premultiply = texture->hasPremultipliedAlpha();
            size_t first = _quads.size();
            for (size_t i = 0; i < _letters.size(); ++i) {
                const Letter& l = _letters[i];
                if (!l.def) continue;
                bool ring = pass == SHADOW_OUTLINE || pass == OUTLINE;
                const GlyphPicture& picture = ring ? l.def->outline : l.def->fill;
                if (!picture.valid || picture.page != static_cast<int>(page)) continue;
                // A letter sprite replaces the fill quad alone; the letter's outline and shadow
                // are still drawn by the label.
                if (pass == FILL && hasOwnLetterSprite(i)) continue;
                Rect rect = l.rectOf(picture);
                const Color4B& color = pass == FILL ? fillColor : pass == OUTLINE ? outlineColor : shadowColor;
                if (pass == SHADOW_OUTLINE || pass == SHADOW_FILL) rect.origin += shadowShift;
                _quads.emplace_back();
                setQuad(_quads.back(), rect, picture.texRect, texW, texH, premultiplied(color, premultiply));
            }
            if (_quads.size() > first) _batches.push_back({static_cast<int>(page), first, _quads.size() - first});
        }
    }
    _quadsDirty = false;
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (_quadsDirty || letterSpritesChanged()) {
        // Sprites no longer attached are dropped first, otherwise letterSpritesChanged would ask
        // for a rebuild at every draw.
        for (auto it = _letterSprites.begin(); it != _letterSprites.end();)
            it = it->second->getParent() == this ? std::next(it) : _letterSprites.erase(it);
        buildQuads();
    }
    if (_batches.empty()) return;
    // Commands must stay where they are until the renderer renders: size the list before any is queued.
    size_t needed = 0;
    // Rounds up per batch, since a command holds quads of one batch: if kMaxQuads were 1000, a
    // batch of 2500 would need 3.
    for (const Batch& b : _batches) needed += (b.count + QuadCommand::kMaxQuads - 1) / QuadCommand::kMaxQuads;
    // The list grows but does not shrink, so a shorter text reuses its commands.
    if (_commands.size() < needed) _commands.resize(needed);
    size_t next = 0;
    for (const Batch& b : _batches) {
        Texture2D* texture = _fontAtlas->getTexture(b.page);
        // Straight-alpha pages (bitmap fonts loaded without premultiplication) blend as such.
        BlendFunc blend = _blendFuncSet || texture->hasPremultipliedAlpha() ? _blendFunc
                                                                             : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        for (size_t done = 0; done < b.count; done += QuadCommand::kMaxQuads) {
            size_t count = std::min(QuadCommand::kMaxQuads, b.count - done);
            QuadCommand& command = _commands[next++];
            command.init(_globalZOrder, texture, getGLProgramState(), blend, &_quads[b.first + done], count,
                         transform);
            renderer->addCommand(&command);
        }
    }
}

}  // namespace engine
