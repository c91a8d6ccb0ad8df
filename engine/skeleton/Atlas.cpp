/*
 * Turns the text of a texture atlas into pages and regions with texture coordinates. A reader
 * walks the text line by line, and its state decides whether a line names a page, names a region
 * or sets a property of the one begun last. Page pictures are fetched as soon as a page's header
 * ends, while texture coordinates wait for the end of the text, when sizes and rectangles are
 * settled. A bad number or filter name stops the read, and destroying the half-built atlas gives
 * its textures back to the loader.
 */
#include "engine/skeleton/Atlas.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine::skeleton {

namespace {

// Stripping '\r' lets files with Windows line endings parse, and a line of nothing but blanks
// comes out empty, so it ends a page like a truly empty one.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Reads exactly `count` comma-separated numbers. Decimals ("100.000000") are accepted where
// whole pixels are meant and rounded.
bool parseNumbers(std::string_view value, int count, float* out) {
    int n = 0;
    while (true) {
        // Without a comma, find gives npos and substr takes the whole rest. "12, 34" with count 2
        // yields "12", then "34" after trimming; "12," fails on the empty token that follows the
        // comma.
        size_t comma = value.find(',');
        std::string token(trim(value.substr(0, comma)));
        if (token.empty() || n >= count) return false;
        // strtof sets errno on a range error but does not reset it on success, so a stale ERANGE
        // would reject a good number.
        errno = 0;
        char* end = nullptr;
        float f = std::strtof(token.c_str(), &end);
        // The end check refuses trailing junk such as "12px", and f != f is true just for NaN,
        // which could not be converted to an int later.
        if (end != token.c_str() + token.size() || errno == ERANGE || f != f) return false;
        out[n++] = f;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return n == count;
}

// Rounded, and bounded so that absurd values cannot overflow an int.
int toPixels(float f) {
    // With both terms held to 1e9, a sum such as x plus packed width stays within 2e9, which still
    // fits a 32-bit int.
    f = std::clamp(f, -1e9f, 1e9f);
    // The cast truncates toward zero, so half is added away from zero first: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return static_cast<int>(f < 0 ? f - 0.5f : f + 0.5f);
}

// The match is exact and case-sensitive. On a mismatch out is left alone, so the page keeps the
// format it already had.
bool parseFormat(std::string_view s, AtlasFormat& out) {
    static constexpr std::pair<std::string_view, AtlasFormat> kNames[] = {
        {"Alpha", AtlasFormat::Alpha},       {"Intensity", AtlasFormat::Intensity},
        {"LuminanceAlpha", AtlasFormat::LuminanceAlpha}, {"RGB565", AtlasFormat::RGB565},
        {"RGBA4444", AtlasFormat::RGBA4444}, {"RGB888", AtlasFormat::RGB888},
        {"RGBA8888", AtlasFormat::RGBA8888}};
    for (const auto& [name, format] : kNames)
        if (s == name) { out = format; return true; }
    return false;
}

bool parseFilter(std::string_view s, AtlasFilter& out) {
    static constexpr std::pair<std::string_view, AtlasFilter> kNames[] = {
        {"Nearest", AtlasFilter::Nearest}, {"Linear", AtlasFilter::Linear}, {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear}};
    for (const auto& [name, filter] : kNames)
        if (s == name) { out = filter; return true; }
    return false;
}

}  // namespace

// Builds straight into the atlas's private lists. _page and _region point at the objects begun
// last, and _inPageHeader tells whether a "key: value" line belongs to the page or to the region.
class Atlas::Reader {
public:
    Reader(Atlas& atlas, const std::string& dir, AtlasTextureLoader* loader)
        : _atlas(atlas), _dir(dir), _loader(loader) {}

    bool read(std::string_view text) {
        // A UTF-8 byte order mark would otherwise become part of the first page's name.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        bool expectPage = true;
        while (!text.empty()) {
            size_t nl = text.find('\n');
            std::string_view line = trim(text.substr(0, nl));
            // The last line may lack a newline; the text then becomes empty, which ends the loop.
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            ++_lineNumber;
            if (line.empty()) {  // a blank line ends a page; the next name starts another
                finishPageHeader();
                expectPage = true;
                _region = nullptr;
                continue;
            }
            // This comes before the colon test, so a page name may itself contain a colon.
            if (expectPage) {
                finishPageHeader();
                auto page = std::make_unique<AtlasPage>();
                page->name = std::string(line);
                _page = page.get();
                // The lists hold pointers to separately allocated objects, so _page and each
                // region's page pointer stay valid when the vectors grow.
                _atlas._pages.push_back(std::move(page));
                _inPageHeader = true;
                _region = nullptr;
                expectPage = false;
                continue;
            }
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                // The first region name closes the page header, which triggers the picture load.
                // For later regions of the same page the call does nothing.
                finishPageHeader();
                auto region = std::make_unique<AtlasRegion>();
                region->name = std::string(line);
                region->page = _page;
                _region = region.get();
                // Kept in step with _regions: entry i here belongs to region i, which
                // finishRegions relies on.
                _hasOrig.push_back(false);
                _atlas._regions.push_back(std::move(region));
                continue;
            }
            std::string_view key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
            bool ok = _inPageHeader ? pageProperty(key, value) : regionProperty(key, value);
            if (!ok) return fail(stringFormat("bad value for \"%.*s\": %.*s", static_cast<int>(key.size()), key.data(),
                                              static_cast<int>(value.size()), value.data()));
        }
        // Covers a text that ends while still in a page header, with no region or blank line after
        // it.
        finishPageHeader();
        if (_atlas._pages.empty()) return fail("no pages");
        finishRegions();
        return true;
    }

    const std::string& error() const { return _error; }

private:
    bool fail(const std::string& message) {
        _error = stringFormat("line %d: %s", _lineNumber, message.c_str());
        return false;
    }

    bool pageProperty(std::string_view key, std::string_view value) {
        AtlasPage& page = *_page;
        if (key == "size") {
            float v[2];
            if (!parseNumbers(value, 2, v) || v[0] < 0 || v[1] < 0) return false;
            page.width = toPixels(v[0]);
            page.height = toPixels(v[1]);
        } else if (key == "format") {
            if (!parseFormat(value, page.format)) ENGINE_LOG("atlas page %s: unknown format %.*s, RGBA8888 used",
                                                            page.name.c_str(), static_cast<int>(value.size()), value.data());
        } else if (key == "filter") {
            // A single name serves for both filters: "Linear" sets min and mag alike. Unlike an
            // unknown format, an unknown filter fails the read.
            size_t comma = value.find(',');
            std::string_view minName = trim(value.substr(0, comma));
            std::string_view magName = comma == std::string_view::npos ? minName : trim(value.substr(comma + 1));
            if (!parseFilter(minName, page.minFilter) || !parseFilter(magName, page.magFilter)) return false;
        } else if (key == "repeat") {
            // Values other than x, y and xy, "none" among them, clamp both axes.
            page.uWrap = (value == "x" || value == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            page.vWrap = (value == "y" || value == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
        }
        // Other header lines of newer writers (pma, scale) carry nothing this runtime uses.
        return true;
    }

    bool regionProperty(std::string_view key, std::string_view value) {
        if (!_region) return false;
        AtlasRegion& r = *_region;
        float v[4];
        if (key == "rotate") {
            if (value == "true") r.degrees = 90;
            else if (value == "false") r.degrees = 0;
            else if (parseNumbers(value, 1, v)) r.degrees = toPixels(v[0]);
            else return false;
            // "true" and "90" mean the same. Another angle, such as 270, stays readable in degrees
            // but leaves rotate false, so width and height are not swapped.
            if (r.degrees != 0 && r.degrees != 90) {
                ENGINE_LOG("atlas region %s: rotation %d not supported, drawn unrotated", r.name.c_str(), r.degrees);
            }
            r.rotate = r.degrees == 90;
        } else if (key == "xy") {
            if (!parseNumbers(value, 2, v)) return false;
            r.x = toPixels(v[0]);
            r.y = toPixels(v[1]);
        } else if (key == "size") {
            if (!parseNumbers(value, 2, v)) return false;
            r.width = toPixels(v[0]);
            r.height = toPixels(v[1]);
        } else if (key == "orig") {
            if (!parseNumbers(value, 2, v)) return false;
            // Kept as floats, without the rounding that the packed rectangle gets.
            r.originalWidth = v[0];
            r.originalHeight = v[1];
            _hasOrig.back() = true;
        } else if (key == "offset") {
            if (!parseNumbers(value, 2, v)) return false;
            r.offsetX = v[0];
            r.offsetY = v[1];
        } else if (key == "index") {
            if (!parseNumbers(value, 1, v)) return false;
            r.index = toPixels(v[0]);
        } else if (key == "split" || key == "pad") {
            if (!parseNumbers(value, 4, v)) return false;
            auto& list = key == "split" ? r.splits : r.pads;
            list.assign({toPixels(v[0]), toPixels(v[1]), toPixels(v[2]), toPixels(v[3])});
        }
        return true;
    }

    // Page pictures are fetched once the page's header lines are read, so the header's size and
    // format are known to the loader.
    void finishPageHeader() {
        // Clearing the flag makes repeated calls harmless, so each page's picture is requested at
        // most once.
        if (!_page || !_inPageHeader) return;
        _inPageHeader = false;
        AtlasPage& page = *_page;
        if (!_loader) return;
        std::string path = _dir.empty() ? page.name : _dir + "/" + page.name;
        AtlasTexture texture = _loader->load(page, path);
        page.texture = texture.handle;
        page.textureWidth = texture.width;
        page.textureHeight = texture.height;
        if (!texture.handle) ENGINE_LOG("atlas page picture not found: %s", path.c_str());
        // Runs after the load because the picture's own size is the fallback. If either header
        // dimension is missing or zero, both are replaced.
        if (page.width <= 0 || page.height <= 0) {
            page.width = texture.width;
            page.height = texture.height;
        }
    }

    void finishRegions() {
        for (size_t i = 0; i < _atlas._regions.size(); ++i) {
            AtlasRegion& r = *_atlas._regions[i];
            // No "orig" line means that nothing was stripped, so the original size equals the
            // packed image's size.
            if (!_hasOrig[i]) {
                r.originalWidth = static_cast<float>(r.width);
                r.originalHeight = static_cast<float>(r.height);
            }
            const AtlasPage& page = *r.page;
            if (page.width <= 0 || page.height <= 0) {
                ENGINE_LOG("atlas page %s has no size; region %s gets no texture coordinates", page.name.c_str(),
                           r.name.c_str());
                // Skipping avoids a division by zero; the region stays in the atlas with its
                // coordinates at 0.
                continue;
            }
            float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
            r.u = static_cast<float>(r.x) / pw;
            r.v = static_cast<float>(r.y) / ph;
            // The packed size accounts for rotation. On a 256x128 page, a rotated 50x20 region at
            // 64,32 covers 20x50 pixels: u is 0.25, u2 is 84/256 = 0.328, v is 0.25 and v2 is
            // 82/128 = 0.641.
            r.u2 = static_cast<float>(r.x + r.packedWidth()) / pw;
            r.v2 = static_cast<float>(r.y + r.packedHeight()) / ph;
        }
    }

    Atlas& _atlas;
    const std::string& _dir;
    AtlasTextureLoader* _loader;
    AtlasPage* _page = nullptr;
    AtlasRegion* _region = nullptr;
    bool _inPageHeader = false;
    std::vector<bool> _hasOrig;  // per region
    int _lineNumber = 0;
    std::string _error;
};

std::unique_ptr<Atlas> Atlas::read(std::string_view text, const std::string& dir, AtlasTextureLoader* loader,
                                   const std::string& source) {
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<Atlas> atlas(new Atlas());
    // Must be set before reading, since the destructor does nothing without a loader and a failed
    // read would then keep its textures loaded.
    atlas->_loader = loader;
    Reader reader(*atlas, dir, loader);
    if (!reader.read(text)) {
        ENGINE_LOG("malformed atlas %s: %s", source.c_str(), reader.error().c_str());
        return nullptr;  // the destructor hands back the pages loaded so far
    }
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromText(std::string_view text, const std::string& dir,
                                             AtlasTextureLoader* loader) {
    return read(text, dir, loader, "(text)");
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, AtlasTextureLoader* loader) {
    bool ok = false;
    std::string text = FileUtils::getInstance()->getStringFromFile(path, &ok);
    if (!ok) {
        ENGINE_LOG("atlas file not found: %s", path.c_str());
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    // "ui/hero.atlas" gives "ui", so page "hero.png" is looked for at "ui/hero.png". Without a
    // slash the page name is used alone.
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return read(text, dir, loader, path);
}

Atlas::~Atlas() {
    if (!_loader) return;
    for (const auto& page : _pages)
        if (page->texture) _loader->unload(*page);
}

// A linear search in file order, so when regions share a name and differ by index, the first one
// listed is returned. The atlas owns the result.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (const auto& region : _regions)
        if (region->name == name) return region.get();
    return nullptr;
}

}  // namespace engine::skeleton
