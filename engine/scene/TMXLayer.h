#pragma once
// One tile layer of a tile map: a grid of GIDs drawn as quads from the tilesets' pictures, one
// QuadCommand per tileset the layer uses. Tile (0, 0) is the top-left one; a tile's picture sits
// on its cell's bottom-left corner (tilesets may have taller tiles than the map). Flip flags of
// the GIDs (horizontal, vertical, diagonal) are drawn. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/TMXXMLParser.h"

namespace engine {

class Texture2D;

class TMXLayer : public Node {
public:
    // Null when no tileset picture the layer uses can be loaded.
    static TMXLayer* create(const std::vector<TMXTilesetInfo>& tilesets, const TMXLayerInfo& layerInfo,
                            const Size& mapTileSize);
    TMXLayer();
    ~TMXLayer() override;
    bool initWithInfo(const std::vector<TMXTilesetInfo>& tilesets, const TMXLayerInfo& layerInfo,
                      const Size& mapTileSize);

    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& name) { _layerName = name; }
    // In tiles.
    Size getLayerSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    const Size& getMapTileSize() const { return _mapTileSize; }
    // Row by row from the top, with flip flags.
    const std::vector<uint32_t>& getTiles() const { return _tiles; }

    // The GID at a tile coordinate (column, row from the top) without its flags (0: empty or
    // outside the layer); flags, when given, receives the flip flags.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr) const;
    // Replaces a tile (gid with or without flip flags; 0 empties the cell). Outside: nothing.
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void removeTileAt(const Vec2& tileCoordinate) { setTileGID(0, tileCoordinate); }
    // The bottom-left corner of a tile's cell in the layer's space.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    struct Tileset {
        TMXTilesetInfo info;
        Texture2D* texture = nullptr;  // retained
    };
    struct Batch {
        size_t tileset;
        size_t first;
        size_t count;
    };

    void updateColor() override;
    // Loads and retains the set's picture (nearest-texel sampling); false when it cannot be loaded.
    bool loadPicture(Tileset& set);
    int tilesetFor(uint32_t gid) const;
    // The index in _tiles of the cell holding tileCoordinate; false outside the layer.
    bool cellIndex(const Vec2& tileCoordinate, size_t* index) const;
    void rebuildQuads();

    std::string _layerName;
    int _width = 0, _height = 0;
    Size _mapTileSize;
    std::vector<uint32_t> _tiles;
    std::vector<Tileset> _tilesets;  // by first GID, ascending
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<Batch> _batches;
    std::vector<QuadCommand> _commands;
    bool _quadsDirty = true;
};

}  // namespace engine
