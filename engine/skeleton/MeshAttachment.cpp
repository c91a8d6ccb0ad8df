/*
 * Maps a mesh's image coordinates to atlas page coordinates and gives a linked mesh its parent's
 * geometry.
 */
#include "engine/skeleton/MeshAttachment.h"

#include "engine/skeleton/Atlas.h"

namespace engine::skeleton {

void MeshAttachment::updateUVs() {
    _uvs.resize(_regionUVs.size());
    for (size_t i = 0; i + 1 < _regionUVs.size(); i += 2) {
        // Without a region the coordinates pass through unchanged.
        if (_region) _region->imageToPage(_regionUVs[i], _regionUVs[i + 1], _uvs[i], _uvs[i + 1]);
        else { _uvs[i] = _regionUVs[i]; _uvs[i + 1] = _regionUVs[i + 1]; }
    }
}

void MeshAttachment::setParentMesh(const MeshAttachment* parent) {
    _parentMesh = parent;
    if (!parent) return;
    setVertices(parent->getBones(), parent->getVertices(), parent->getWorldVerticesLength());
    _regionUVs = parent->_regionUVs;
    _triangles = parent->_triangles;
    _hullLength = parent->_hullLength;
    _edges = parent->_edges;
    // The page coordinates are rebuilt through this mesh's own region, since the parent's belong
    // to the parent's image.
    updateUVs();
}

}  // namespace engine::skeleton
