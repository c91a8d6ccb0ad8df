#pragma once
// Glyph pictures of one font in textures, shared by every label that uses the font.
//
// A TrueType atlas belongs to one (font file, size, outline size): glyphs are rasterised on first
// use into pages of white, premultiplied coverage (an outline atlas also holds each glyph's
// stroke ring), and the pages reach GL when a label draws. Layout needs no GL context. A bitmap
// font atlas holds the pictures of a ".fnt" file's pages, loaded through the texture cache when
// first drawn.
//
// FontAtlasCache hands out one atlas per key; an atlas lives as long as a label holds it. Main
// thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/BitmapFont.h"

namespace engine {

class FontFreeType;
class Texture2D;

// A TrueType font as a label asks for it.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(const std::string& path, float size = 12, int outline = 0)  // NOLINT: implicit by design
        : fontFilePath(path), fontSize(size), outlineSize(outline) {}
};

// Where one glyph's picture lies in a page (pixels, top-left origin) and where it goes relative
// to the pen and the line's top (x right, y down).
struct GlyphPicture {
    bool valid = false;  // false for letters with no pixels (spaces)
    int page = 0;
    Rect texRect;
    Vec2 offset;
};

struct FontLetterDefinition {
    GlyphPicture fill;
    GlyphPicture outline;  // TrueType atlases with an outline only
    float xAdvance = 0;
};

class FontAtlas : public Ref {
public:
    enum class Kind { TTF, BMFONT };

    static FontAtlas* createTTF(const std::string& fontFile, float size, int outlineSize);
    static FontAtlas* createBMFont(const std::string& fntFile, const Vec2& imageOffset);
    ~FontAtlas() override;

    Kind getKind() const { return _kind; }
    const std::string& getKey() const { return _key; }
    // The letter's definition, rasterised now when new; null when the font has nothing for it
    // (bitmap fonts without that character).
    const FontLetterDefinition* getLetterDefinition(char32_t letter);
    // Most fonts have no kerning: layout then asks nothing of the font.
    float getKerning(char32_t left, char32_t right) const { return _hasKerning ? kerningBetween(left, right) : 0.0f; }
    float getLineHeight() const { return _lineHeight; }
    int getOutlineSize() const { return _outlineSize; }

    size_t getPageCount() const { return _pages.size(); }
    // The page as a texture, uploading glyphs added since the last call; null when a bitmap
    // font's picture cannot be loaded.
    Texture2D* getTexture(int page);

private:
    struct Page {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;  // TTF: RGBA, premultiplied white
        int dirtyTop = 0, dirtyBottom = 0;  // rows [top, bottom) not yet uploaded
        Texture2D* texture = nullptr;  // retained
        std::string file;              // bitmap fonts: the page picture's full path
        bool loadFailed = false;
    };

    FontAtlas() = default;
    bool initTTF(const std::string& fontFile, float size, int outlineSize);
    bool initBMFont(const std::string& fntFile, const Vec2& imageOffset);
    bool place(int width, int height, int& page, int& x, int& y);
    const FontLetterDefinition* findLetter(char32_t letter);
    float kerningBetween(char32_t left, char32_t right) const;
    GlyphPicture store(const std::vector<uint8_t>& coverage, int width, int height, float offsetX, float offsetY);

    Kind _kind = Kind::TTF;
    std::string _key;
    std::unique_ptr<FontFreeType> _font;
    BitmapFontConfiguration _bmfont;
    std::unordered_map<char32_t, FontLetterDefinition> _letters;
    // Letters below 128, most of any text, found without hashing: pointers into _letters.
    std::array<const FontLetterDefinition*, 128> _asciiLetters{};
    std::vector<Page> _pages;
    float _lineHeight = 0;
    float _ascender = 0;
    bool _hasKerning = false;
    int _outlineSize = 0;
    int _pageSide = 512;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;

    friend class FontAtlasCache;
};

class FontAtlasCache {
public:
    // The shared atlas for the font (null when the font cannot be loaded). Not retained for the
    // caller: retain what you keep. The cache keeps its own reference, so the glyphs rendered for
    // one screen's labels serve the next screen's, until the caches are purged.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    // The same for a font file already resolved to its full path (as fullPathForFilename gives it).
    static FontAtlas* getFontAtlasTTFAtPath(const std::string& fullPath, float fontSize, int outlineSize);
    static FontAtlas* getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Atlases in the cache.
    static size_t getAtlasCount();
    // Drops the atlases no label uses (part of the engine's cache purge).
    static void removeUnusedAtlases();
    // Drops every atlas from the cache; labels keep theirs. With the GL context current.
    static void removeAllAtlases();

private:
    friend class FontAtlas;
    static std::unordered_map<std::string, FontAtlas*>& atlases();
    static void insert(const std::string& key, FontAtlas* atlas);
};

}  // namespace engine
