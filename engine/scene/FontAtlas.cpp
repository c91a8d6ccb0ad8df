/*
 * Packs the glyphs of a font into texture pages and shares one atlas among requests whose keys
 * match. A request goes from the cache's map to a factory, and a new atlas joins the map with a
 * reference held by the cache. Asking a TrueType atlas for a new letter rasterises it, finds room
 * on the current shelf and writes its pixels in memory, marking rows dirty. getTexture uploads
 * those rows, so letters must be looked up before the page is fetched for drawing. Bitmap fonts
 * get their letters at load and their page pictures on first use.
 */
#include "engine/scene/FontAtlas.h"

#include <charconv>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/FontFreeType.h"

namespace engine {
namespace {

// Transparent texels around every glyph, so that a scaled or rotated label samples no neighbour.
constexpr int kGlyphPadding = 2;
// The smallest page side, in texels; initTTF raises it for big fonts. One such page takes 512 *
// 512 * 4 bytes, 1 MiB, in memory.
constexpr int kDefaultPageSide = 512;

// The smallest power of two not below v: 512 stays 512, 604 gives 1024, and zero or less gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Keys are built for every label made, so without the formatting machinery of printf.
void appendNumber(std::string& key, float value) {
    char digits[32];
    // to_chars writes the shortest text that reads back as the same float, so two different sizes
    // cannot share a key. It adds no terminating zero, hence the append up to end.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    key.append(digits, end);
}

// Size 24 with outline 2 gives "ttf:<path>:24:2". The prefix keeps these keys apart from the
// bitmap font keys in the same map.
std::string ttfKey(const std::string& fullPath, float size, int outline) {
    std::string key = "ttf:" + fullPath + ':';
    appendNumber(key, size);
    key += ':';
    key += std::to_string(outline);
    return key;
}

// The offset is part of the key because initBMFont builds it into every letter's rectangle.
std::string fntKey(const std::string& fullPath, const Vec2& offset) {
    std::string key = "fnt:" + fullPath + ':';
    appendNumber(key, offset.x);
    key += ',';
    appendNumber(key, offset.y);
    return key;
}

// The last TrueType look-up: a screen's labels mostly share one font and size, so the key is
// built and hashed only when the font changes. Main thread, like the cache; cleared whenever an
// atlas leaves the cache.
struct LastTtfLookup {
    std::string fullPath;
    float size = 0;
    int outline = 0;
    // Not retained; null marks the whole entry as empty, whatever the other fields still hold.
    FontAtlas* atlas = nullptr;
};
LastTtfLookup s_lastTtf;

void forgetLastTtfLookup() { s_lastTtf.atlas = nullptr; }

}  // namespace

// ------------------------------------------------------------------------------------- cache

std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::atlases() {
    // Never destroyed: atlases outlive the GL context at exit, and a map torn down by the static
    // destructors would leave the atlases it still holds unreachable (a leak to the checkers).
    static auto* map = new std::unordered_map<std::string, FontAtlas*>();
    return *map;
}

// The path is resolved before the key is built, so different names that lead to the same file
// share one atlas.
FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    return getFontAtlasTTFAtPath(FontFreeType::resolveFontPath(config.fontFilePath), config.fontSize,
                                 config.outlineSize);
}

FontAtlas* FontAtlasCache::getFontAtlasTTFAtPath(const std::string& full, float fontSize, int outlineSize) {
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (full.empty() || !(fontSize > 0)) return nullptr;
    // Clamped before the comparison and the key, so -1 and 0 find the same atlas.
    outlineSize = std::max(0, outlineSize);
    if (s_lastTtf.atlas && s_lastTtf.size == fontSize && s_lastTtf.outline == outlineSize && s_lastTtf.fullPath == full)
        return s_lastTtf.atlas;
    std::string key = ttfKey(full, fontSize, outlineSize);
    auto it = atlases().find(key);
    FontAtlas* atlas = nullptr;
    if (it != atlases().end()) {
        atlas = it->second;
    } else if ((atlas = FontAtlas::createTTF(full, fontSize, outlineSize)) != nullptr) {
        insert(key, atlas);
    }
    // A failed load is stored neither here nor in the map, so the next request tries the font
    // again.
    if (atlas) {
        s_lastTtf.fullPath = full;
        s_lastTtf.size = fontSize;
        s_lastTtf.outline = outlineSize;
        s_lastTtf.atlas = atlas;
    }
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        ENGINE_LOG("bitmap font %s not found", fntFile.c_str());
        return nullptr;
    }
    std::string key = fntKey(full, imageOffset);
    auto it = atlases().find(key);
    if (it != atlases().end()) return it->second;
    FontAtlas* atlas = FontAtlas::createBMFont(full, imageOffset);
    if (atlas) insert(key, atlas);
    return atlas;
}

// The key must not be in the map yet: overwriting an entry would lose the reference held on the
// old atlas. Both callers look it up first. The copy in _key lets the destructor find the entry.
void FontAtlasCache::insert(const std::string& key, FontAtlas* atlas) {
    atlas->_key = key;
    atlas->retain();
    atlases()[key] = atlas;
}

size_t FontAtlasCache::getAtlasCount() { return atlases().size(); }

void FontAtlasCache::removeUnusedAtlases() {
    forgetLastTtfLookup();
    auto& map = atlases();
    for (auto it = map.begin(); it != map.end();) {
        FontAtlas* atlas = it->second;
        // A count of 1 means that only the reference taken in insert is left.
        if (atlas->getReferenceCount() == 1) {
            // The entry goes before the release: the destructor erases an entry that still points
            // to its atlas, which would invalidate the iterator here.
            it = map.erase(it);
            atlas->release();
        } else {
            ++it;
        }
    }
}

void FontAtlasCache::removeAllAtlases() {
    // Labels still holding an atlas keep it; it is only no longer shared.
    forgetLastTtfLookup();
    // Swapped out first, because releasing an atlas can run its destructor, which searches the
    // shared map. It then finds that map empty and leaves the one being walked alone.
    std::unordered_map<std::string, FontAtlas*> all;
    all.swap(atlases());
    for (auto& [key, atlas] : all) atlas->release();
}

// ------------------------------------------------------------------------------------- atlas

FontAtlas* FontAtlas::createTTF(const std::string& fontFile, float size, int outlineSize) {
    auto* atlas = new FontAtlas();
    if (!atlas->initTTF(fontFile, size, outlineSize)) {
        delete atlas;
        return nullptr;
    }
    // The caller gets no reference of its own; the atlas outlives the autorelease only if someone
    // retains it, as the cache does in insert.
    atlas->autorelease();
    return atlas;
}

FontAtlas* FontAtlas::createBMFont(const std::string& fntFile, const Vec2& imageOffset) {
    auto* atlas = new FontAtlas();
    if (!atlas->initBMFont(fntFile, imageOffset)) {
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

FontAtlas::~FontAtlas() {
    if (s_lastTtf.atlas == this) forgetLastTtfLookup();
    auto& map = FontAtlasCache::atlases();
    auto it = map.find(_key);
    // The entry may belong to a newer atlas: after removeAllAtlases a label can keep the old one
    // while the cache makes another under the same key. Comparing the pointers keeps the newer one
    // in the map.
    if (it != map.end() && it->second == this) map.erase(it);
    // One release per page suits both kinds: TrueType pages own the texture they created, bitmap
    // pages hold a retained one from the texture cache.
    for (Page& p : _pages)
        if (p.texture) p.texture->release();
}

bool FontAtlas::initTTF(const std::string& fontFile, float size, int outlineSize) {
    _kind = Kind::TTF;
    _font = FontFreeType::create(fontFile, size, outlineSize);
    if (!_font) return false;
    _lineHeight = _font->getLineHeight();
    _ascender = _font->getAscender();
    _outlineSize = _font->getOutlineSize();
    _hasKerning = _font->hasKerning();
    // Room for a full line with the outline above and below and padding on both sides. A line
    // height of 600 without outline needs 604, so the side becomes 1024; a line height of 40 with
    // outline 2 needs 48 and keeps 512.
    int tallest = static_cast<int>(_lineHeight) + 2 * _outlineSize + 2 * kGlyphPadding;
    _pageSide = std::max(kDefaultPageSide, nextPowerOfTwo(tallest));
    return true;
}

bool FontAtlas::initBMFont(const std::string& fntFile, const Vec2& imageOffset) {
    _kind = Kind::BMFONT;
    bool ok = false;
    std::string text = FileUtils::getInstance()->getStringFromFile(fntFile, &ok);
    std::string why;
    if (!ok || !_bmfont.parse(text, &why)) {
        ENGINE_LOG("bitmap font %s unreadable: %s", fntFile.c_str(), ok ? why.c_str() : "cannot read");
        return false;
    }
    _lineHeight = static_cast<float>(_bmfont.lineHeight);
    _hasKerning = !_bmfont.kerning.empty();
    std::string folder = FileUtils::folderOf(fntFile);
    _pages.resize(_bmfont.pages.size());
    for (size_t i = 0; i < _pages.size(); ++i) {
        const std::string& name = _bmfont.pages[i];
        // The page keeps its slot, so the numbers of later pages still match; with no file,
        // getTexture returns null for it.
        if (name.empty()) continue;
        // Page files are named relative to the description; a name that climbs out of its folder
        // is still looked up only through the file utilities.
        std::string full = FileUtils::getInstance()->fullPathForFilename(folder + name);
        // Second try with the bare name, for pictures that are not found beside the description.
        if (full.empty()) full = FileUtils::getInstance()->fullPathForFilename(name);
        _pages[i].file = full;
        if (full.empty()) ENGINE_LOG("page %s of %s not found", name.c_str(), fntFile.c_str());
    }
    for (const auto& [letter, c] : _bmfont.chars) {
        FontLetterDefinition def;
        def.xAdvance = static_cast<float>(c.xAdvance);
        // A letter without pixels, such as a space, stays in the table for its advance.
        def.fill.valid = c.width > 0 && c.height > 0;
        def.fill.page = c.page;
        // The offset moves the sampled area, not the letter on screen: a glyph at (10, 20) with
        // offset (100, 0) is read from (110, 20).
        def.fill.texRect = Rect(static_cast<float>(c.x) + imageOffset.x, static_cast<float>(c.y) + imageOffset.y,
                                static_cast<float>(c.width), static_cast<float>(c.height));
        def.fill.offset = Vec2(static_cast<float>(c.xOffset), static_cast<float>(c.yOffset));
        _letters.emplace(letter, def);
    }
    return true;
}

const FontLetterDefinition* FontAtlas::getLetterDefinition(char32_t letter) {
    if (letter >= _asciiLetters.size()) return findLetter(letter);
    // Pointers to unordered_map elements survive rehashing, so these stay valid as letters are
    // added; erasing from _letters would leave them dangling. A null slot means not found so far
    // and is looked up again.
    const FontLetterDefinition*& known = _asciiLetters[letter];
    if (!known) known = findLetter(letter);
    return known;
}

const FontLetterDefinition* FontAtlas::findLetter(char32_t letter) {
    auto it = _letters.find(letter);
    if (it != _letters.end()) return &it->second;
    if (_kind != Kind::TTF) return nullptr;

    FontFreeType::Glyph glyph;
    // The result is ignored on purpose of caching: even a letter no font has gets an entry, with
    // the missing-glyph picture if one was drawn, and is not rasterised again.
    _font->renderGlyph(letter, glyph);
    FontLetterDefinition def;
    def.xAdvance = glyph.advance;
    const FontFreeType::Bitmap& fill = glyph.fill;
    // FreeType measures top upwards from the baseline, while offsets run down from the line's top.
    // With an ascender of 30 and a top of 22 the picture starts 8 pixels below the line's top.
    if (fill.width > 0 && fill.height > 0)
        def.fill = store(fill.coverage, fill.width, fill.height, static_cast<float>(fill.left),
                         _ascender - static_cast<float>(fill.top));
    const FontFreeType::Bitmap& ring = glyph.outline;
    if (ring.width > 0 && ring.height > 0)
        def.outline = store(ring.coverage, ring.width, ring.height, static_cast<float>(ring.left),
                            _ascender - static_cast<float>(ring.top));
    return &_letters.emplace(letter, def).first->second;
}

float FontAtlas::kerningBetween(char32_t left, char32_t right) const {
    if (_kind == Kind::BMFONT) return static_cast<float>(_bmfont.getKerning(left, right));
    return _font ? _font->getKerning(left, right) : 0.0f;
}

// Fills pages in shelves, left to right and then downwards; a shelf is as high as its tallest
// glyph. Earlier pages are not searched again. A 20-wide glyph on an empty page lands at x = 2 and
// moves _shelfX to 22, so the next starts at 24, two clear texels away.
bool FontAtlas::place(int width, int height, int& page, int& x, int& y) {
    int w = width + kGlyphPadding, h = height + kGlyphPadding;
    // Refused before any shelf or page changes, so an oversized glyph costs no space.
    if (w + kGlyphPadding > _pageSide || h + kGlyphPadding > _pageSide) return false;
    if (!_pages.empty() && _shelfX + w + kGlyphPadding > _pageSide) {
        _shelfX = 0;
        _shelfY += _shelfHeight;
        _shelfHeight = 0;
    }
    // Checked after the shelf change above, since the move down may be what runs past the bottom.
    if (_pages.empty() || _shelfY + h + kGlyphPadding > _pageSide) {
        Page p;
        p.width = p.height = _pageSide;
        p.pixels.assign(static_cast<size_t>(_pageSide) * _pageSide * 4, 0);
        _pages.push_back(std::move(p));
        _shelfX = _shelfY = _shelfHeight = 0;
    }
    page = static_cast<int>(_pages.size()) - 1;
    x = _shelfX + kGlyphPadding;
    y = _shelfY + kGlyphPadding;
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

GlyphPicture FontAtlas::store(const std::vector<uint8_t>& coverage, int width, int height, float offsetX,
                              float offsetY) {
    GlyphPicture picture;
    int page = 0, x = 0, y = 0;
    if (!place(width, height, page, x, y)) {
        ENGINE_LOG("glyph of %dx%d does not fit a font page", width, height);
        return picture;
    }
    // Taken after place, which may add a page and so move the elements of _pages.
    Page& p = _pages[static_cast<size_t>(page)];
    for (int row = 0; row < height; ++row) {
        uint8_t* out = p.pixels.data() + (static_cast<size_t>(y + row) * p.width + x) * 4;
        const uint8_t* in = coverage.data() + static_cast<size_t>(row) * width;
        // Equal channels are white premultiplied by coverage: half coverage gives 128 in all four.
        for (int col = 0; col < width; ++col, out += 4) out[0] = out[1] = out[2] = out[3] = in[col];
    }
    // Equal bounds mean nothing is pending. The range is then set afresh, because a minimum with
    // the leftover 0 would stretch it to the top of the page. Glyphs at rows 100 to 120 and 100 to
    // 130 merge into 100 to 130.
    if (p.dirtyTop == p.dirtyBottom) {
        p.dirtyTop = y;
        p.dirtyBottom = y + height;
    } else {
        p.dirtyTop = std::min(p.dirtyTop, y);
        p.dirtyBottom = std::max(p.dirtyBottom, y + height);
    }
    picture.valid = true;
    picture.page = page;
    picture.texRect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(height));
    picture.offset = Vec2(offsetX, offsetY);
    return picture;
}

Texture2D* FontAtlas::getTexture(int page) {
    // A bitmap letter's page number is copied from the description, so it is checked against the
    // pages here.
    if (page < 0 || static_cast<size_t>(page) >= _pages.size()) return nullptr;
    Page& p = _pages[static_cast<size_t>(page)];
    if (_kind == Kind::BMFONT) {
        // A failure is remembered, so a missing picture is not requested again on each draw.
        if (!p.texture && !p.loadFailed) {
            p.texture = p.file.empty() ? nullptr : TextureCache::getInstance()->addImage(p.file);
            if (p.texture)
                p.texture->retain();
            else
                p.loadFailed = true;
        }
        return p.texture;
    }
    if (!p.texture) {
        p.texture = new Texture2D();
        p.texture->initWithData(p.pixels.data(), p.width, p.height, true);
        // The first upload sends the whole page, including the rows marked so far.
        p.dirtyTop = p.dirtyBottom = 0;
    } else if (p.dirtyBottom > p.dirtyTop) {
        // Whole rows are sent, so the source is contiguous: rows 100 to 130 of a 512 page start at
        // byte 100 * 512 * 4 = 204800.
        p.texture->updateWithData(p.pixels.data() + static_cast<size_t>(p.dirtyTop) * p.width * 4, 0, p.dirtyTop,
                                  p.width, p.dirtyBottom - p.dirtyTop);
        p.dirtyTop = p.dirtyBottom = 0;
    }
    return p.texture;
}

}  // namespace engine
