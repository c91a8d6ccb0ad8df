/*
 * Loads a picture through the texture cache and lays it out as a grid of child sprites that share
 * the one texture. The tile size is the texture's content size times the scale, stored once during
 * initialisation. Sprite positions, the layer's content size and the world rectangle are then
 * worked out from it.
 */
#include "toolkit/QXLayerTile.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"

QXLayerTile* QXLayerTile::create(const char* file, float scale, int columns, int rows) {
    return engine::createObjectWith<QXLayerTile>(
        [&](QXLayerTile* layer) { return layer->initWithFile(file, scale, columns, rows); });
}

bool QXLayerTile::initWithFile(const char* file, float scale, int columns, int rows) {
    if (!file || columns < 1 || rows < 1 || !init()) return false;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    _fileName = file;
    _columns = columns;
    _rows = rows;
    _oneTileWidth = texture->getContentSize().width * scale;
    _oneTileHeight = texture->getContentSize().height * scale;
    // Plain sprites of one texture: the renderer draws them in one batch.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            engine::Sprite* tile = engine::Sprite::createWithTexture(texture);
            tile->setAnchorPoint(engine::Vec2::ZERO);
            tile->setScale(scale);
            tile->setPosition(column * _oneTileWidth, row * _oneTileHeight);
            addChild(tile);
        }
    }
    // The size getters multiply the stored tile size by the counts, so those fields must be set
    // first. A 100 x 50 picture at scale 0.5 in 4 columns and 3 rows gives 200 x 75.
    setContentSize(engine::Size(getTileWidth(), getTileHeight()));
    return true;
}

void QXLayerTile::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {
    const engine::Rect grid =
        getNodeToWorldAffineTransform().apply(engine::Rect(0, 0, getTileWidth(), getTileHeight()));
    *minX = std::min(*minX, grid.getMinX());
    *minY = std::min(*minY, grid.getMinY());
    *maxX = std::max(*maxX, grid.getMaxX());
    *maxY = std::max(*maxY, grid.getMaxY());
}
