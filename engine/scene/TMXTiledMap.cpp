/*
 * Builds a node tree from a TMX file. TMXMapInfo parses the file into a local description, whose
 * sizes are copied to the map node and whose layers each become a TMXLayer child. A layer that
 * cannot be built undoes the ones before it and fails the whole map, which create turns into null.
 */
#include "engine/scene/TMXTiledMap.h"

#include "engine/base/Log.h"
#include "engine/scene/TMXLayer.h"

namespace engine {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new TMXTiledMap();
    if (!map->initWithTMXFile(tmxFile)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    if (!Node::init()) return false;
    TMXMapInfo info;
    if (!info.initWithFile(tmxFile)) {
        ENGINE_LOG("tile map %s: %s", tmxFile.c_str(), info.getError().c_str());
        return false;
    }
    if (info.getOrientation() != TMXOrientation::ORTHOGONAL) {
        ENGINE_LOG("tile map %s: only orthogonal maps are supported", tmxFile.c_str());
        return false;
    }
    _fileName = info.getFileName();
    _orientation = info.getOrientation();
    _mapSize = Size(static_cast<float>(info.getMapWidth()), static_cast<float>(info.getMapHeight()));
    _tileSize = info.getTileSize();
    setAnchorPoint(Vec2::ZERO);
    // For example, 20 x 15 tiles of 32 x 32 give a node of 640 x 480.
    setContentSize(Size(_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height));

    int index = 0;
    for (const TMXLayerInfo& layerInfo : info.getLayers()) {
        TMXLayer* layer = TMXLayer::create(info.getTilesets(), layerInfo, _tileSize);
        if (!layer) {
            ENGINE_LOG("tile map %s: layer %s cannot be built", tmxFile.c_str(), layerInfo.name.c_str());
            // _layers holds plain pointers to the children, so both lists are emptied together.
            removeAllChildren();
            _layers.clear();
            return false;
        }
        addChild(layer, index, index);
        _layers.push_back(layer);
        ++index;
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    for (TMXLayer* layer : _layers)
        if (layer->getLayerName() == layerName) return layer;
    return nullptr;
}

}  // namespace engine
