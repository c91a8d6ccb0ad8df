#pragma once
// A toolkit layer tiling one picture: columns x rows sprites of the same texture at the given
// scale, anchored at their bottom-left corners and placed edge to edge from the layer's origin.
// Its content size and content rectangle are the grid's. Main thread only.
#include <string>

#include "toolkit/QXLayer.h"

class QXLayerTile : public QXLayer {
public:
    // Null when the picture cannot be loaded or the grid is empty.
    static QXLayerTile* create(const char* file, float scale, int columns, int rows);

    // One tile's size at the scale, and the grid's.
    float getOneTileWidth() const { return _oneTileWidth; }
    float getOneTileHeight() const { return _oneTileHeight; }
    float getTileWidth() const { return _oneTileWidth * _columns; }
    float getTileHeight() const { return _oneTileHeight * _rows; }
    const std::string& getTileSpriteFileName() const { return _fileName; }

    // Widens the content rectangle to the grid's world rectangle.
    void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) override;

protected:
    bool initWithFile(const char* file, float scale, int columns, int rows);

    std::string _fileName;
    float _oneTileWidth = 0;
    float _oneTileHeight = 0;
    int _columns = 0;
    int _rows = 0;
};
