/*
 * Draws one layer of a tile map as quads batched by tileset. initWithInfo copies the cells, sorts
 * the tilesets and loads the pictures in use; draw rebuilds the quads if they are out of date and
 * splits each batch into commands. Tile and colour changes only set _quadsDirty, so many edits
 * between two draws cost one rebuild. Map rows count down from the top while node space counts up
 * from the bottom, so rows are mirrored wherever a position is worked out.
 */
#include "engine/scene/TMXLayer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

TMXLayer* TMXLayer::create(const std::vector<TMXTilesetInfo>& tilesets, const TMXLayerInfo& layerInfo,
                           const Size& mapTileSize) {
    auto* layer = new TMXLayer();
    if (!layer->initWithInfo(tilesets, layerInfo, mapTileSize)) {
        // The destructor releases the pictures loaded before the failure.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer() {
    // Balances the retain in loadPicture; a tileset whose picture was not needed has no texture.
    for (Tileset& t : _tilesets)
        if (t.texture) t.texture->release();
}

bool TMXLayer::initWithInfo(const std::vector<TMXTilesetInfo>& tilesets, const TMXLayerInfo& layerInfo,
                            const Size& mapTileSize) {
    if (!Node::init()) return false;
    // Later code indexes _tiles by row * width + column without checking its size, so the counts
    // must match exactly. The product is taken in size_t because that of two ints could overflow.
    if (layerInfo.width <= 0 || layerInfo.height <= 0 ||
        layerInfo.tiles.size() != static_cast<size_t>(layerInfo.width) * static_cast<size_t>(layerInfo.height))
        return false;
    _layerName = layerInfo.name;
    _width = layerInfo.width;
    _height = layerInfo.height;
    _tiles = layerInfo.tiles;
    _mapTileSize = mapTileSize;

    for (const TMXTilesetInfo& info : tilesets) _tilesets.push_back({info, nullptr});
    // tilesetFor searches from the end and relies on ascending first GIDs. Sorting has to precede
    // the loops below, which refer to tilesets by index.
    std::stable_sort(_tilesets.begin(), _tilesets.end(),
                     [](const Tileset& a, const Tileset& b) { return a.info.firstGid < b.info.firstGid; });

    // Only the pictures of tilesets the layer uses are loaded.
    std::vector<bool> used(_tilesets.size(), false);
    for (uint32_t gid : _tiles) {
        // The flip bits share the number with the GID and must be masked off before the lookup.
        int t = tilesetFor(gid & kTMXFlippedMask);
        if (t >= 0) used[static_cast<size_t>(t)] = true;
    }
    for (size_t i = 0; i < _tilesets.size(); ++i) {
        if (used[i] && !loadPicture(_tilesets[i])) {
            ENGINE_LOG("layer %s: tileset picture %s cannot be loaded", _layerName.c_str(),
                       _tilesets[i].info.sourceImage.c_str());
            return false;
        }
    }

    setAnchorPoint(Vec2::ZERO);
    setContentSize(Size(static_cast<float>(_width) * mapTileSize.width, static_cast<float>(_height) * mapTileSize.height));
    // The map's offset counts downwards, node space upwards: (8, 16) becomes (8, -16).
    setPosition(Vec2(layerInfo.offset.x, -layerInfo.offset.y));
    setOpacity(layerInfo.opacity);
    setVisible(layerInfo.visible);
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    _quadsDirty = true;
    return true;
}

bool TMXLayer::loadPicture(Tileset& set) {
    set.texture = TextureCache::getInstance()->addImage(set.info.sourceImage);
    if (!set.texture) return false;
    // The tileset keeps a raw pointer, so the layer holds its own reference.
    set.texture->retain();
    // Tiles meet edge to edge: sampling between texels would bleed in the neighbours.
    set.texture->setAliasTexParameters();
    if (set.info.imageSize.width <= 0 || set.info.imageSize.height <= 0)
        set.info.imageSize = set.texture->getContentSize();
    return true;
}

int TMXLayer::tilesetFor(uint32_t gid) const {
    if (gid == 0) return -1;
    // With first GIDs 1 and 101, GID 150 gives index 1 and GID 100 gives index 0. There is no
    // upper limit, so a GID past the last tile still finds the last tileset; rebuildQuads rejects
    // it by its rectangle.
    for (size_t i = _tilesets.size(); i-- > 0;)
        if (_tilesets[i].info.firstGid <= gid) return static_cast<int>(i);
    return -1;
}

bool TMXLayer::cellIndex(const Vec2& tileCoordinate, size_t* index) const {
    // Compared as floats first: a coordinate far outside (or NaN) has no int to convert to.
    if (!(tileCoordinate.x >= 0 && tileCoordinate.x < static_cast<float>(_width) && tileCoordinate.y >= 0 &&
          tileCoordinate.y < static_cast<float>(_height)))
        return false;
    // Fractions are cut off: (2.9, 1.2) in a layer 10 wide is cell 1 * 10 + 2 = 12.
    size_t x = static_cast<size_t>(tileCoordinate.x), y = static_cast<size_t>(tileCoordinate.y);
    *index = y * static_cast<size_t>(_width) + x;
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags) const {
    // Cleared first, so a coordinate outside the layer also reports no flips.
    if (flags) *flags = 0;
    size_t index = 0;
    if (!cellIndex(tileCoordinate, &index)) return 0;
    uint32_t gid = _tiles[index];
    if (flags) *flags = gid & kTMXFlippedAllFlags;
    return gid & kTMXFlippedMask;
}

// The GID is stored with its flip bits, and 0 empties the cell. The cell keeps its old tile if the
// new one's picture cannot be loaded.
void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) {
    size_t index = 0;
    if (!cellIndex(tileCoordinate, &index)) return;
    int t = tilesetFor(gid & kTMXFlippedMask);
    // A tileset that no cell used at initialisation gets its picture here, on first use.
    if (t >= 0 && !_tilesets[static_cast<size_t>(t)].texture && !loadPicture(_tilesets[static_cast<size_t>(t)]))
        return;
    _tiles[index] = gid;
    _quadsDirty = true;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const {
    // Gives the cell's bottom-left corner: in a layer 10 high with 32 x 32 cells, tile (3, 0) is
    // at (96, 9 * 32) = (96, 288).
    return Vec2(tileCoordinate.x * _mapTileSize.width, (static_cast<float>(_height) - tileCoordinate.y - 1) * _mapTileSize.height);
}

// The colour is stored in every vertex, so a change means a rebuild.
void TMXLayer::updateColor() { _quadsDirty = true; }

void TMXLayer::rebuildQuads() {
    _quads.clear();
    _batches.clear();
    _quadsDirty = false;
    bool reportedStray = false;
    // Going through the tilesets on the outside keeps each one's quads together in _quads, so that
    // a batch is a single run. It also means tiles are ordered by tileset first, then by cell.
    for (size_t t = 0; t < _tilesets.size(); ++t) {
        const Tileset& set = _tilesets[t];
        if (!set.texture) continue;
        const float texW = static_cast<float>(set.texture->getPixelsWide());
        const float texH = static_cast<float>(set.texture->getPixelsHigh());
        Color4B color(_displayedColor, _displayedOpacity);
        if (set.texture->hasPremultipliedAlpha()) {
            color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
            color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
            color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
        }
        size_t first = _quads.size();
        for (int row = 0; row < _height; ++row) {
            for (int col = 0; col < _width; ++col) {
                uint32_t raw = _tiles[static_cast<size_t>(row) * _width + col];
                uint32_t gid = raw & kTMXFlippedMask;
                if (gid == 0 || tilesetFor(gid) != static_cast<int>(t)) continue;
                Rect r = set.info.rectForGID(gid);
                if (r.getMaxX() > texW || r.getMaxY() > texH) {
                    // One message per rebuild is enough, however many cells are affected.
                    if (!reportedStray) ENGINE_LOG("layer %s: GID %u lies outside its tileset picture", _layerName.c_str(), gid);
                    reportedStray = true;
                    continue;
                }
                // Texture coordinates of the picture's corners, (0, 0) its top-left.
                float u[2] = {r.getMinX() / texW, r.getMaxX() / texW};
                float v[2] = {r.getMinY() / texH, r.getMaxY() / texH};
                // Which picture corner shows at each cell corner: the flips, diagonal first.
                auto tex = [&](int cx, int cy) {
                    // This goes backwards, from a cell corner to the picture corner seen there, so
                    // the diagonal flip, first to be applied, is undone last. With the horizontal
                    // and diagonal flags, the cell's top-left (0, 0) becomes (1, 0) and then (0,
                    // 1), the picture's bottom-left: a quarter turn clockwise.
                    int sx = cx, sy = cy;
                    if (raw & kTMXTileVerticalFlag) sy = 1 - sy;
                    if (raw & kTMXTileHorizontalFlag) sx = 1 - sx;
                    if (raw & kTMXTileDiagonalFlag) std::swap(sx, sy);
                    return Tex2F(u[sx], v[sy]);
                };
                float x0 = static_cast<float>(col) * _mapTileSize.width + set.info.tileOffset.x;
                float y0 = static_cast<float>(_height - row - 1) * _mapTileSize.height - set.info.tileOffset.y;
                // The tile keeps its own size, so one larger than the cell reaches up and to the
                // right from the cell's bottom-left corner.
                float x1 = x0 + r.size.width, y1 = y0 + r.size.height;
                V3F_C4B_T2F_Quad q;
                q.tl = {Vec3(x0, y1, 0), color, tex(0, 0)};
                q.bl = {Vec3(x0, y0, 0), color, tex(0, 1)};
                q.tr = {Vec3(x1, y1, 0), color, tex(1, 0)};
                q.br = {Vec3(x1, y0, 0), color, tex(1, 1)};
                _quads.push_back(q);
            }
        }
        // Stored as a start index because _quads may move while it grows. Tilesets without quads
        // get no batch.
        if (_quads.size() > first) _batches.push_back({t, first, _quads.size() - first});
    }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (_quadsDirty) rebuildQuads();
    size_t needed = 0;
    // Rounds up: if a command held 100 quads, 250 would need (250 + 99) / 100 = 3.
    for (const Batch& b : _batches) needed += (b.count + QuadCommand::kMaxQuads - 1) / QuadCommand::kMaxQuads;
    // Resizing can move the commands, so it is done before the renderer is given the address of
    // one.
    if (_commands.size() < needed) _commands.resize(needed);
    size_t next = 0;
    for (const Batch& b : _batches) {
        // Not null, as rebuildQuads makes batches only for tilesets with a texture.
        Texture2D* texture = _tilesets[b.tileset].texture;
        BlendFunc blend = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                           : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        for (size_t done = 0; done < b.count; done += QuadCommand::kMaxQuads) {
            // The last command of a batch takes what is left.
            size_t count = std::min(QuadCommand::kMaxQuads, b.count - done);
            QuadCommand& command = _commands[next++];
            command.init(_globalZOrder, texture, getGLProgramState(), blend, &_quads[b.first + done], count, transform);
            renderer->addCommand(&command);
        }
    }
}

}  // namespace engine
