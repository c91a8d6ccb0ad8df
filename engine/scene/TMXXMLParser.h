#pragma once
// Reader of tile maps in the TMX format (XML): the map's orientation and sizes, its tilesets
// (inline or in ".tsx" files; one picture each, with margin, spacing and first GID) and its tile
// layers, whose data may be CSV, XML <tile> elements, or base64 (plain, zlib or gzip). Outside
// data: sizes are bounded, a layer whose data does not hold exactly width x height tiles is an
// error, and errors are reported, never read past. Thread-safe (no shared state).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// GIDs carry flip flags in their top bits.
constexpr uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr uint32_t kTMXFlippedAllFlags = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag;
constexpr uint32_t kTMXFlippedMask = ~kTMXFlippedAllFlags;

enum class TMXOrientation { ORTHOGONAL, ISOMETRIC, STAGGERED, HEXAGONAL, UNKNOWN };

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    std::string sourceImage;  // full path of the picture ("" when it was not found)
    Size imageSize;           // as the file states it (0 when not stated)
    Vec2 tileOffset;

    // Tiles across the picture (at least 1).
    int columns() const;
    // The tile's rectangle in the picture, pixels from its top-left corner, for a GID of this set
    // (flags removed).
    Rect rectForGID(uint32_t gid) const;
};

struct TMXLayerInfo {
    std::string name;
    int width = 0;   // in tiles
    int height = 0;
    std::vector<uint32_t> tiles;  // row by row from the top, GIDs with their flags
    bool visible = true;
    uint8_t opacity = 255;
    Vec2 offset;  // pixels, y down as the file has it
};

class TMXMapInfo {
public:
    // The map of a file found through FileUtils; false with a reason when it cannot be used.
    bool initWithFile(const std::string& tmxFile);
    // resourcePath: the folder the map's relative names are taken from ("" or ending in '/').
    bool initWithXML(std::string_view xml, const std::string& resourcePath);
    const std::string& getError() const { return _error; }

    TMXOrientation getOrientation() const { return _orientation; }
    int getMapWidth() const { return _width; }
    int getMapHeight() const { return _height; }
    const Size& getTileSize() const { return _tileSize; }
    const std::vector<TMXTilesetInfo>& getTilesets() const { return _tilesets; }
    const std::vector<TMXLayerInfo>& getLayers() const { return _layers; }
    const std::string& getFileName() const { return _fileName; }

private:
    bool fail(std::string why);

    TMXOrientation _orientation = TMXOrientation::UNKNOWN;
    int _width = 0, _height = 0;
    Size _tileSize;
    std::vector<TMXTilesetInfo> _tilesets;
    std::vector<TMXLayerInfo> _layers;
    std::string _fileName;
    std::string _error;
};

}  // namespace engine
