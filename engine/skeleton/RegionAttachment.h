#pragma once
// A rectangular image placed relative to its slot's bone.
#include "engine/base/Types.h"
#include "engine/skeleton/Attachment.h"

namespace engine::skeleton {

class Bone;
struct AtlasRegion;

class RegionAttachment : public Attachment {
public:
    // Corner order of getUVs() and computeWorldVertices(): bottom-left, top-left, top-right,
    // bottom-right, x then y for each. Draw as the triangles (0, 1, 2) and (2, 3, 0).
    static constexpr int kVertexCount = 4;

    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    const std::string& getPath() const { return _path; }
    void setPath(std::string path) { _path = std::move(path); }
    float getX() const { return _x; }
    void setX(float v) { _x = v; }
    float getY() const { return _y; }
    void setY(float v) { _y = v; }
    float getRotation() const { return _rotation; }
    void setRotation(float v) { _rotation = v; }
    float getScaleX() const { return _scaleX; }
    void setScaleX(float v) { _scaleX = v; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float v) { _scaleY = v; }
    float getWidth() const { return _width; }
    void setWidth(float v) { _width = v; }
    float getHeight() const { return _height; }
    void setHeight(float v) { _height = v; }
    const Color4F& getColor() const { return _color; }
    void setColor(const Color4F& c) { _color = c; }

    // The atlas region drawn (its page carries the texture), null when none.
    const AtlasRegion* getRegion() const { return _region; }
    // Takes the region's texture coordinates and packed geometry; call updateOffset() after it
    // and after changing the placement above.
    void setRegion(const AtlasRegion* region);
    // Recomputes the corners in the bone's space from the placement and the region.
    void updateOffset();

    const float* getUVs() const { return _uvs; }
    const float* getOffsets() const { return _offsets; }
    // Writes 8 floats: the corners in skeleton space through the bone's world transform.
    void computeWorldVertices(const Bone& bone, float* worldVertices) const;

private:
    std::string _path;
    float _x = 0, _y = 0, _rotation = 0, _scaleX = 1, _scaleY = 1, _width = 0, _height = 0;
    Color4F _color{1, 1, 1, 1};
    const AtlasRegion* _region = nullptr;
    float _offsets[8] = {};
    float _uvs[8] = {0, 1, 0, 0, 1, 0, 1, 1};
};

}  // namespace engine::skeleton
