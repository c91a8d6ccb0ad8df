#pragma once
// A textured triangle mesh, optionally weighted to several bones. A linked mesh shares the
// geometry (vertices, weights, triangles, texture coordinates within its image) of a parent mesh
// and has its own image; with inheritDeform it follows the parent's deform keys too.
#include <cstdint>

#include "engine/base/Types.h"
#include "engine/skeleton/Attachment.h"

namespace engine::skeleton {

struct AtlasRegion;

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    const std::string& getPath() const { return _path; }
    void setPath(std::string path) { _path = std::move(path); }
    const Color4F& getColor() const { return _color; }
    void setColor(const Color4F& c) { _color = c; }
    float getWidth() const { return _width; }
    void setWidth(float v) { _width = v; }
    float getHeight() const { return _height; }
    void setHeight(float v) { _height = v; }

    // Texture coordinates within the image, s right and t down, 0..1 (2 per vertex).
    const std::vector<float>& getRegionUVs() const { return _regionUVs; }
    void setRegionUVs(std::vector<float> uvs) { _regionUVs = std::move(uvs); }
    const std::vector<uint16_t>& getTriangles() const { return _triangles; }
    void setTriangles(std::vector<uint16_t> triangles) { _triangles = std::move(triangles); }
    // Floats of the outer hull's vertices (they come first), and edge pairs for editors.
    int getHullLength() const { return _hullLength; }
    void setHullLength(int v) { _hullLength = v; }
    const std::vector<int>& getEdges() const { return _edges; }
    void setEdges(std::vector<int> edges) { _edges = std::move(edges); }

    const AtlasRegion* getRegion() const { return _region; }
    void setRegion(const AtlasRegion* region) { _region = region; }
    // Page texture coordinates (2 per vertex) from the region UVs and the region; call after
    // setRegion or setRegionUVs.
    void updateUVs();
    const std::vector<float>& getUVs() const { return _uvs; }

    // Linked meshes.
    const MeshAttachment* getParentMesh() const { return _parentMesh; }
    bool isLinked() const { return _parentMesh != nullptr; }
    bool getInheritDeform() const { return _inheritDeform; }
    void setInheritDeform(bool v) { _inheritDeform = v; }
    // Takes the parent's geometry; this mesh keeps its own image, colour and size.
    void setParentMesh(const MeshAttachment* parent);

    bool appliesDeform(const VertexAttachment* source) const override {
        return source == this || (_inheritDeform && source != nullptr && source == _parentMesh);
    }

private:
    std::string _path;
    Color4F _color{1, 1, 1, 1};
    float _width = 0, _height = 0;
    std::vector<float> _regionUVs;
    std::vector<float> _uvs;
    std::vector<uint16_t> _triangles;
    int _hullLength = 0;
    std::vector<int> _edges;
    const AtlasRegion* _region = nullptr;
    const MeshAttachment* _parentMesh = nullptr;
    bool _inheritDeform = true;
};

}  // namespace engine::skeleton
