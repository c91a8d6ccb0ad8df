#pragma once
// A tile map read from a TMX file: a node of the map's size (width x height tiles of the map's
// tile size) holding one TMXLayer child per tile layer, in file order (local z = the layer's
// index). Orthogonal maps only. Main thread only.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/TMXXMLParser.h"

namespace engine {

class TMXLayer;

class TMXTiledMap : public Node {
public:
    // Null (logged) when the file is missing, malformed, not orthogonal, or a layer's pictures
    // cannot be loaded.
    static TMXTiledMap* create(const std::string& tmxFile);
    bool initWithTMXFile(const std::string& tmxFile);

    // The first layer of that name, or null.
    TMXLayer* getLayer(const std::string& layerName) const;
    const std::vector<TMXLayer*>& getLayers() const { return _layers; }
    // In tiles.
    const Size& getMapSize() const { return _mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    TMXOrientation getMapOrientation() const { return _orientation; }
    const std::string& getFileName() const { return _fileName; }

private:
    std::vector<TMXLayer*> _layers;  // children, in file order
    Size _mapSize;
    Size _tileSize;
    TMXOrientation _orientation = TMXOrientation::ORTHOGONAL;
    std::string _fileName;
};

}  // namespace engine
