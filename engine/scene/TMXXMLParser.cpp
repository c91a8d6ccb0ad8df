/*
 * Turns TMX text into plain tileset and layer records. initWithFile finds and reads the file, then
 * hands its text and folder to initWithXML, which checks the map's own attributes and walks its
 * child elements in document order. Tilesets go through readTileset, layer data through one of
 * three decoders chosen by its encoding, each of which must yield exactly width x height GIDs. The
 * first failure ends the reading through fail, which keeps the reason; records read before it stay
 * in the lists, so use them only after a true result.
 */
#include "engine/scene/TMXXMLParser.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Base64Inflate.h"

namespace engine {
namespace {

// A layer of more tiles than this is damage, not a map.
constexpr long long kMaxTilesPerLayer = 1LL << 24;
// Applies to each side separately, for the map's cells as well as for a tileset's tiles.
constexpr int kMaxTileSide = 4096;
// The count is tested before an element is read: the 256th layer is accepted, the 257th fails the
// map.
constexpr int kMaxLayers = 256;
constexpr int kMaxTilesets = 256;

// A missing attribute and one that is not a number both give the fallback.
int intAttribute(const tinyxml2::XMLElement* e, const char* name, int fallback = 0) {
    int v = fallback;
    return e->QueryIntAttribute(name, &v) == tinyxml2::XML_SUCCESS ? v : fallback;
}

// A file beside the referring one wins over one found by the bare name. The folder is joined
// without a separator, so it must be empty or end in '/'. The result is empty when neither lookup
// finds the file.
std::string resolve(const std::string& folder, const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isAbsolutePath(name) && !folder.empty()) {
        std::string beside = files->fullPathForFilename(folder + name);
        if (!beside.empty()) return beside;
    }
    return files->fullPathForFilename(name);
}

// Serves inline tilesets and the root of an external file alike. It leaves firstGid alone, since
// that belongs to the map's element and the caller sets it. Every false return has set error.
bool readTileset(const tinyxml2::XMLElement* e, const std::string& folder, TMXTilesetInfo& out, std::string& error) {
    out.name = e->Attribute("name") ? e->Attribute("name") : "";
    out.tileSize = Size(static_cast<float>(intAttribute(e, "tilewidth")), static_cast<float>(intAttribute(e, "tileheight")));
    // Negative values become 0, which keeps the divisor in columns() above zero.
    out.spacing = std::max(0, intAttribute(e, "spacing"));
    out.margin = std::max(0, intAttribute(e, "margin"));
    if (out.tileSize.width <= 0 || out.tileSize.height <= 0 || out.tileSize.width > kMaxTileSide ||
        out.tileSize.height > kMaxTileSide) {
        error = "tileset " + out.name + " has no usable tile size";
        return false;
    }
    if (const tinyxml2::XMLElement* offset = e->FirstChildElement("tileoffset"))
        out.tileOffset = Vec2(static_cast<float>(intAttribute(offset, "x")), static_cast<float>(intAttribute(offset, "y")));
    const tinyxml2::XMLElement* image = e->FirstChildElement("image");
    const char* source = image ? image->Attribute("source") : nullptr;
    if (!source || !*source) {
        error = "tileset " + out.name + " has no picture (collections of images are not supported)";
        return false;
    }
    out.sourceImage = resolve(folder, source);
    // A missing or negative size becomes 0, for which columns() answers 1.
    out.imageSize = Size(static_cast<float>(std::max(0, intAttribute(image, "width"))),
                         static_cast<float>(std::max(0, intAttribute(image, "height"))));
    if (out.sourceImage.empty()) {
        error = std::string("tileset picture ") + source + " not found";
        return false;
    }
    return true;
}

bool parseCsv(const char* text, std::vector<uint32_t>& tiles, size_t expected) {
    tiles.clear();
    tiles.reserve(expected);
    const char* p = text;
    const char* end = text + std::strlen(text);
    // Separators are skipped in runs, so line breaks after commas and a trailing comma add no
    // tiles.
    while (p < end) {
        while (p < end && (*p == ',' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        if (p >= end) break;
        uint32_t v = 0;
        // The full 32-bit range is needed for flip flags: 2147483649 is GID 1 with the horizontal
        // flag. A minus sign, a letter or a larger number ends in an error.
        auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || next == p) return false;
        // Tested before the push, so surplus numbers cannot grow the vector past its reservation.
        if (tiles.size() >= expected) return false;
        tiles.push_back(v);
        p = next;
    }
    return tiles.size() == expected;
}

bool parseBase64(const char* text, const char* compression, std::vector<uint32_t>& tiles, size_t expected,
                 std::string& error) {
    std::vector<uint8_t> bytes;
    if (!codec::base64Decode(text, bytes)) {
        error = "layer data is not base64";
        return false;
    }
    // The caller limits a layer to 2^24 tiles, so this is at most 64 MiB and cannot overflow.
    const size_t expectedBytes = expected * 4;
    // Without a compression name the decoded bytes are the tiles themselves.
    if (compression && *compression) {
        if (std::strcmp(compression, "zlib") != 0 && std::strcmp(compression, "gzip") != 0) {
            error = std::string("layer compression ") + compression + " is not supported";
            return false;
        }
        std::vector<uint8_t> inflated;
        if (!codec::inflate(bytes.data(), bytes.size(), expectedBytes, inflated)) {
            error = "layer data does not inflate to its size";
            return false;
        }
        bytes.swap(inflated);
    }
    // Covers plain and inflated data alike; the indexing below relies on this exact size.
    if (bytes.size() != expectedBytes) {
        error = "layer data holds the wrong number of tiles";
        return false;
    }
    tiles.resize(expected);
    for (size_t i = 0; i < expected; ++i) {
        const uint8_t* b = &bytes[i * 4];
        // GIDs are stored lowest byte first, and shifting makes the result independent of the
        // host's byte order. Bytes 01 00 00 80 give 0x80000001, GID 1 flipped horizontally. The
        // casts come before the shifts because a byte would otherwise be promoted to a signed int.
        tiles[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                   static_cast<uint32_t>(b[3]) << 24;
    }
    return true;
}

bool parseXmlTiles(const tinyxml2::XMLElement* data, std::vector<uint32_t>& tiles, size_t expected) {
    tiles.clear();
    tiles.reserve(expected);
    for (const auto* tile = data->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
        if (tiles.size() >= expected) return false;
        // Must start at 0 for each tile, as the query leaves it untouched when the attribute is
        // missing.
        unsigned v = 0;
        tile->QueryUnsignedAttribute("gid", &v);  // a tile without gid is empty
        tiles.push_back(v);
    }
    return tiles.size() == expected;
}

}  // namespace

// The last column has no gap after it, so one spacing is added before dividing. A picture 272 wide
// with margin 1, spacing 2 and tiles 32 wide gives (272 - 2 + 2) / 34 = 8.
int TMXTilesetInfo::columns() const {
    float usable = imageSize.width - 2.0f * static_cast<float>(margin) + static_cast<float>(spacing);
    // A picture may state any width: the count is bounded while it is still a float.
    float n = usable / (tileSize.width + static_cast<float>(spacing));
    // The cast drops a partial column. The minimum of 1 keeps rectForGID from dividing by zero.
    return n >= 1 ? static_cast<int>(std::min(n, static_cast<float>(kMaxTilesPerLayer))) : 1;
}

// The GID must be at least firstGid, since the subtraction is unsigned. With the 8 columns of the
// example above, square tiles and firstGid 1, GID 11 has id 10: column 2, row 1, so x = 1 + 2 * 34
// = 69 and y = 1 + 34 = 35.
Rect TMXTilesetInfo::rectForGID(uint32_t gid) const {
    uint32_t id = (gid & kTMXFlippedMask) - firstGid;
    int cols = columns();
    float x = static_cast<float>(margin) + static_cast<float>(id % static_cast<uint32_t>(cols)) * (tileSize.width + spacing);
    float y = static_cast<float>(margin) + static_cast<float>(id / static_cast<uint32_t>(cols)) * (tileSize.height + spacing);
    return Rect(x, y, tileSize.width, tileSize.height);
}

// Returns false so that a caller can store the reason and leave in one statement.
bool TMXMapInfo::fail(std::string why) {
    _error = std::move(why);
    return false;
}

bool TMXMapInfo::initWithFile(const std::string& tmxFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    if (full.empty()) return fail("file not found");
    bool ok = false;
    // The flag tells an unreadable file from an empty one, which goes on to the parser.
    std::string xml = FileUtils::getInstance()->getStringFromFile(full, &ok);
    if (!ok) return fail("file cannot be read");
    _fileName = full;
    return initWithXML(xml, FileUtils::folderOf(full));
}

bool TMXMapInfo::initWithXML(std::string_view xml, const std::string& resourcePath) {
    // The loop below appends, so a reused object must start with empty lists.
    _tilesets.clear();
    _layers.clear();
    _error.clear();
    // Owns every element and string the pointers below refer to; the records keep copies, since it
    // goes away on return.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail(std::string("not XML: ") + doc.ErrorStr());
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) return fail("no map element");

    const char* orientation = map->Attribute("orientation");
    std::string o = orientation ? orientation : "";
    // An unknown orientation is no error here; TMXTiledMap is what insists on orthogonal maps.
    _orientation = o == "orthogonal" ? TMXOrientation::ORTHOGONAL
                   : o == "isometric" ? TMXOrientation::ISOMETRIC
                   : o == "staggered" ? TMXOrientation::STAGGERED
                   : o == "hexagonal" ? TMXOrientation::HEXAGONAL
                                      : TMXOrientation::UNKNOWN;
    if (map->BoolAttribute("infinite", false)) return fail("infinite maps are not supported");
    _width = intAttribute(map, "width");
    _height = intAttribute(map, "height");
    _tileSize = Size(static_cast<float>(intAttribute(map, "tilewidth")), static_cast<float>(intAttribute(map, "tileheight")));
    // Multiplied as long long: 65536 x 65536 would overflow an int before the comparison.
    if (_width <= 0 || _height <= 0 || static_cast<long long>(_width) * _height > kMaxTilesPerLayer)
        return fail("map size out of range");
    if (_tileSize.width <= 0 || _tileSize.height <= 0 || _tileSize.width > kMaxTileSide || _tileSize.height > kMaxTileSide)
        return fail("tile size out of range");

    // Only direct children are visited, and names other than tileset and layer are passed over.
    for (const auto* e = map->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "tileset") == 0) {
            if (_tilesets.size() >= static_cast<size_t>(kMaxTilesets)) return fail("too many tilesets");
            TMXTilesetInfo info;
            int firstGid = intAttribute(e, "firstgid", 1);
            // GID 0 marks an empty cell, so no set may start there.
            if (firstGid <= 0) return fail("tileset with a first GID below 1");
            info.firstGid = static_cast<uint32_t>(firstGid);
            std::string error;
            if (const char* source = e->Attribute("source")) {
                // An external tileset: its own file, whose picture is named relative to it.
                std::string tsx = resolve(resourcePath, source);
                // Stays false when the path was not resolved, which leads to the failure below
                // without a read.
                bool ok = false;
                std::string text = tsx.empty() ? std::string() : FileUtils::getInstance()->getStringFromFile(tsx, &ok);
                tinyxml2::XMLDocument tsxDoc;
                const tinyxml2::XMLElement* root = nullptr;
                // The root points into tsxDoc, so readTileset has to run while that document is in
                // scope.
                if (ok && tsxDoc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS)
                    root = tsxDoc.FirstChildElement("tileset");
                if (!root) return fail(std::string("tileset file ") + source + " unreadable");
                if (!readTileset(root, FileUtils::folderOf(tsx), info, error)) return fail(error);
            } else if (!readTileset(e, resourcePath, info, error)) {
                return fail(error);
            }
            _tilesets.push_back(std::move(info));
        } else if (std::strcmp(name, "layer") == 0) {
            if (_layers.size() >= static_cast<size_t>(kMaxLayers)) return fail("too many layers");
            TMXLayerInfo layer;
            layer.name = e->Attribute("name") ? e->Attribute("name") : "";
            // A layer may state its own size, so the bounds are checked again for it.
            layer.width = intAttribute(e, "width", _width);
            layer.height = intAttribute(e, "height", _height);
            if (layer.width <= 0 || layer.height <= 0 ||
                static_cast<long long>(layer.width) * layer.height > kMaxTilesPerLayer)
                return fail("layer " + layer.name + " size out of range");
            layer.visible = e->IntAttribute("visible", 1) != 0;
            float opacity = std::clamp(e->FloatAttribute("opacity", 1.0f), 0.0f, 1.0f);
            // Rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Clamping first keeps the cast in
            // range.
            layer.opacity = static_cast<uint8_t>(opacity * 255.0f + 0.5f);
            layer.offset = Vec2(e->FloatAttribute("offsetx", 0), e->FloatAttribute("offsety", 0));
            const tinyxml2::XMLElement* data = e->FirstChildElement("data");
            if (!data) return fail("layer " + layer.name + " has no data");
            // Tested before decoding, so that chunked data is reported as such and not as a wrong
            // tile count.
            if (data->FirstChildElement("chunk")) return fail("layer " + layer.name + " is in chunks (infinite map)");
            const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
            const char* encoding = data->Attribute("encoding");
            // An element without text yields null, which parseCsv must not pass to strlen.
            const char* text = data->GetText() ? data->GetText() : "";
            std::string error;
            if (!encoding) {
                if (!parseXmlTiles(data, layer.tiles, expected)) return fail("layer " + layer.name + ": wrong tile count");
            } else if (std::strcmp(encoding, "csv") == 0) {
                if (!parseCsv(text, layer.tiles, expected)) return fail("layer " + layer.name + ": malformed CSV");
            } else if (std::strcmp(encoding, "base64") == 0) {
                if (!parseBase64(text, data->Attribute("compression"), layer.tiles, expected, error))
                    return fail("layer " + layer.name + ": " + error);
            } else {
                return fail(std::string("layer encoding ") + encoding + " is not supported");
            }
            // Reached only after decoding succeeded, so a listed layer has all its tiles.
            _layers.push_back(std::move(layer));
        }
    }
    return true;
}

}  // namespace engine
