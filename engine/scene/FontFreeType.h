#pragma once
// One TrueType (or OpenType, or collection) face at one pixel size, rasterised through FreeType:
// glyph coverage bitmaps, the ring of an outline stroke, advances, kerning and line metrics.
// Glyphs the face lacks are taken from the packaged CJK system font when that is another file.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontFreeType {
public:
    // An 8-bit coverage bitmap; left and top place its top-left corner relative to the pen on
    // the baseline (top up).
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<uint8_t> coverage;  // width * height, rows top to bottom
    };
    struct Glyph {
        float advance = 0;
        Bitmap fill;
        Bitmap outline;  // the stroke ring, only when the face has an outline size
        bool fromFallback = false;
    };

    // Null (logged) when the file is missing or not a font. size in pixels (points here).
    static std::unique_ptr<FontFreeType> create(const std::string& fontPath, float size, int outlineSize);
    ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    // False when neither this face nor the fallback can produce the letter (then .notdef of this
    // face is given, as the font designer drew it).
    bool renderGlyph(char32_t letter, Glyph& out);
    // Horizontal kerning between two letters of this face, in pixels (0 without a kerning table).
    float getKerning(char32_t left, char32_t right) const;
    bool hasKerning() const;
    bool hasGlyph(char32_t letter) const;

    float getLineHeight() const { return _lineHeight; }
    float getAscender() const { return _ascender; }
    float getSize() const { return _size; }
    int getOutlineSize() const { return _outlineSize; }
    const std::string& getFontPath() const { return _fontPath; }

    // The full path of a font file: absolute paths as they are, others through FileUtils; "" when
    // it does not exist.
    static std::string resolveFontPath(const std::string& fontFile);
    // The font that system-font labels use: one covering Chinese text. "" when none is installed.
    static const std::string& systemFontPath();

private:
    struct Face;
    FontFreeType() = default;
    bool renderFrom(Face& face, unsigned glyphIndex, Glyph& out) const;
    Face* fallbackFace();

    std::unique_ptr<Face> _face;
    std::unique_ptr<FontFreeType> _fallback;
    bool _fallbackTried = false;
    std::string _fontPath;
    float _size = 0;
    int _outlineSize = 0;
    float _lineHeight = 0;
    float _ascender = 0;
};

}  // namespace engine
