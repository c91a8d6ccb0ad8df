/*
 * Turns letters into coverage bitmaps and metrics with FreeType. create opens a face over font
 * data held in memory, sets its size and, for outlined text, prepares a stroker. renderGlyph then
 * looks for the letter in that face, next in the system font, and last takes the font's own
 * missing-glyph picture. The library and the font data are shared by all sizes, while each object
 * has its own face. Loading a glyph overwrites the face's single glyph slot, so results are copied
 * out before the next load.
 */
#include "engine/scene/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Kept for the whole run (never torn down, so no face can outlive it).
FT_Library library() {
    // Started once, on first use. A failed start is kept as null, and create then refuses every
    // font.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            ENGINE_LOG("FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// Font files stay in memory once read: faces are made from memory, and the CJK font is large
// enough that reading it once per size would show.
std::shared_ptr<const std::vector<uint8_t>> fontData(const std::string& fullPath) {
    static std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> cache;
    auto it = cache.find(fullPath);
    if (it != cache.end()) return it->second;
    bool ok = false;
    auto data = std::make_shared<std::vector<uint8_t>>(FileUtils::getInstance()->getDataFromFile(fullPath, &ok));
    // Failures are not cached, so a later call reads the file again.
    if (!ok || data->empty()) return nullptr;
    cache.emplace(fullPath, data);
    return data;
}

void copyBitmap(const FT_Bitmap& src, int left, int top, FontFreeType::Bitmap& dst) {
    dst.width = static_cast<int>(src.width);
    dst.height = static_cast<int>(src.rows);
    dst.left = left;
    dst.top = top;
    // Zeroed first, so a pixel mode other than the two handled below comes out blank.
    dst.coverage.assign(static_cast<size_t>(dst.width) * dst.height, 0);
    for (int y = 0; y < dst.height; ++y) {
        // Rows in the source are pitch bytes apart, which can be more than the width; the copy is
        // packed without gaps.
        const unsigned char* row = src.buffer + static_cast<ptrdiff_t>(y) * src.pitch;
        uint8_t* out = dst.coverage.data() + static_cast<size_t>(y) * dst.width;
        if (src.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels per byte, leftmost in the highest bit: x = 10 reads byte 1 with mask
            // 0x20.
            for (int x = 0; x < dst.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (src.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (int x = 0; x < dst.width; ++x) out[x] = row[x];
        }
    }
}

}  // namespace

// Owns the FreeType objects of one font at one size. FreeType reads from data for as long as the
// face is open; the destructor body closes the face before the members, and with them this
// reference, go away.
struct FontFreeType::Face {
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> data;
    ~Face() {
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
    }
};

std::string FontFreeType::resolveFontPath(const std::string& fontFile) {
    if (fontFile.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(fontFile);
}

// Settled on the first call and kept for the run, even when nothing was found. The candidates are
// tried in order and the first that resolves wins.
const std::string& FontFreeType::systemFontPath() {
    // An asset-pack copy wins; otherwise the fonts the set-up script installs.
    static const std::string path = [] {
        for (const char* candidate : {"fonts/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                      "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
            std::string full = FileUtils::getInstance()->fullPathForFilename(candidate);
            if (!full.empty()) return full;
        }
        ENGINE_LOG("no system font installed: system-font labels stay empty");
        return std::string();
    }();
    return path;
}

std::unique_ptr<FontFreeType> FontFreeType::create(const std::string& fontPath, float size, int outlineSize) {
    if (!library() || !(size > 0)) return nullptr;
    // The atlas cache passes a path that is already resolved, so resolving a full path again has
    // to give the same file.
    std::string full = resolveFontPath(fontPath);
    auto data = full.empty() ? nullptr : fontData(full);
    if (!data) {
        ENGINE_LOG("font file %s not found", fontPath.c_str());
        return nullptr;
    }
    // Held by a smart pointer from here on, so each early return below frees what was opened.
    auto face = std::make_unique<Face>();
    face->data = data;
    // Face index 0: from a collection file (.ttc) the first font is used.
    if (FT_New_Memory_Face(library(), data->data(), static_cast<FT_Long>(data->size()), 0, &face->face) != 0) {
        ENGINE_LOG("%s is not a font FreeType reads", full.c_str());
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 24 becomes 1536, an em of 24
    // pixels. The width of 0 means the same as the height.
    if (FT_Set_Char_Size(face->face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
        ENGINE_LOG("%s has no size %g", full.c_str(), size);
        return nullptr;
    }
    if (outlineSize > 0) {
        if (FT_Stroker_New(library(), &face->stroker) != 0) return nullptr;
        // The radius is in 1/64 pixel: an outline of 2 gives 128, two pixels to each side of the
        // contour.
        FT_Stroker_Set(face->stroker, static_cast<FT_Fixed>(outlineSize) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    std::unique_ptr<FontFreeType> font(new FontFreeType());
    const FT_Size_Metrics& m = face->face->size->metrics;
    // Metrics are in 1/64 pixel too and are rounded to whole pixels: 1824 is 28.5 and becomes 29.
    font->_lineHeight = std::round(static_cast<float>(m.height) / 64.0f);
    font->_ascender = std::round(static_cast<float>(m.ascender) / 64.0f);
    font->_face = std::move(face);
    font->_fontPath = full;
    font->_size = size;
    font->_outlineSize = std::max(0, outlineSize);
    return font;
}

FontFreeType::~FontFreeType() = default;

// Asks this font alone, not the fallback; index 0 is FreeType's answer for a letter the face
// lacks.
bool FontFreeType::hasGlyph(char32_t letter) const {
    return FT_Get_Char_Index(_face->face, static_cast<FT_ULong>(letter)) != 0;
}

FontFreeType::Face* FontFreeType::fallbackFace() {
    if (!_fallbackTried) {
        // Set before the attempt, so a system font that fails to load is not tried again for each
        // missing letter.
        _fallbackTried = true;
        const std::string& system = systemFontPath();
        // The path comparison stops the system font from falling back to itself. The fallback gets
        // the same size and outline, so its glyphs match and carry a ring as well.
        if (!system.empty() && system != _fontPath) _fallback = create(system, _size, _outlineSize);
    }
    return _fallback ? _fallback->_face.get() : nullptr;
}

bool FontFreeType::renderGlyph(char32_t letter, Glyph& out) {
    out = Glyph();
    unsigned index = FT_Get_Char_Index(_face->face, static_cast<FT_ULong>(letter));
    if (index == 0) {
        Face* fallback = fallbackFace();
        unsigned fallbackIndex = fallback ? FT_Get_Char_Index(fallback->face, static_cast<FT_ULong>(letter)) : 0;
        if (fallbackIndex != 0 && renderFrom(*fallback, fallbackIndex, out)) {
            out.fromFallback = true;
            return true;
        }
        // Glyph 0 is the font's missing-glyph picture. The result is false although out may hold
        // that picture, which the caller can still draw.
        renderFrom(*_face, 0, out);
        return false;
    }
    return renderFrom(*_face, index, out);
}

bool FontFreeType::renderFrom(Face& face, unsigned glyphIndex, Glyph& out) const {
    // Embedded bitmaps are skipped so that scalable fonts deliver an outline, which the stroker
    // needs.
    if (FT_Load_Glyph(face.face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face.face->glyph;
    out.advance = std::round(static_cast<float>(slot->advance.x) / 64.0f);
    if (face.stroker && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph glyph = nullptr;
        // This copies the outline out of the slot, so stroking leaves the slot intact for the
        // fill.
        if (FT_Get_Glyph(slot, &glyph) == 0) {
            // The 1 in both calls replaces glyph with the result and frees the former one, leaving
            // a single object to free below. If either fails, only the ring is missing.
            if (FT_Glyph_Stroke(&glyph, face.stroker, 1) == 0 &&
                FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top, out.outline);
            }
            FT_Done_Glyph(glyph);
        }
    }
    // Has to follow the stroking: it turns the slot's outline into a bitmap, after which there is
    // nothing left to stroke.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, out.fill);
    return true;
}

bool FontFreeType::hasKerning() const { return FT_HAS_KERNING(_face->face); }

float FontFreeType::getKerning(char32_t left, char32_t right) const {
    FT_Face face = _face->face;
    if (!FT_HAS_KERNING(face)) return 0;
    unsigned a = FT_Get_Char_Index(face, static_cast<FT_ULong>(left));
    unsigned b = FT_Get_Char_Index(face, static_cast<FT_ULong>(right));
    // A letter drawn from the fallback has no index here, so pairs with it get no kerning.
    if (a == 0 || b == 0) return 0;
    FT_Vector kerning{};
    if (FT_Get_Kerning(face, a, b, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    // From 1/64 pixel to whole pixels, halves away from zero: -96 is -1.5 and becomes -2.
    return std::round(static_cast<float>(kerning.x) / 64.0f);
}

}  // namespace engine
