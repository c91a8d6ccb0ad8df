#include "engine/skeleton/RegionAttachment.h"

#include <cmath>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Bone.h"

namespace engine::skeleton {

void RegionAttachment::setRegion(const AtlasRegion* region) {
    _region = region;
    // Corners in the image's own coordinates (s right, t down): BL, TL, TR, BR.
    static constexpr float kCorners[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) {
        if (region) region->imageToPage(kCorners[i], kCorners[i + 1], _uvs[i], _uvs[i + 1]);
        else { _uvs[i] = kCorners[i]; _uvs[i + 1] = kCorners[i + 1]; }
    }
}

void RegionAttachment::updateOffset() {
    // The packed image covers only part of the original picture (whitespace was stripped):
    // place it inside the attachment's rectangle where it sat in the original. A region
    // without stripping (or no region at all) fills the rectangle.
    float packedW = _width, packedH = _height, origW = _width, origH = _height, offX = 0, offY = 0;
    if (_region && _region->originalWidth != 0 && _region->originalHeight != 0) {
        packedW = static_cast<float>(_region->width);
        packedH = static_cast<float>(_region->height);
        origW = _region->originalWidth;
        origH = _region->originalHeight;
        offX = _region->offsetX;
        offY = _region->offsetY;
    }
    float unitX = origW != 0 ? _width / origW * _scaleX : 0;   // attachment units per region pixel
    float unitY = origH != 0 ? _height / origH * _scaleY : 0;
    float left = -_width / 2 * _scaleX + offX * unitX;
    float bottom = -_height / 2 * _scaleY + offY * unitY;
    float right = left + packedW * unitX;
    float top = bottom + packedH * unitY;
    float radians = _rotation * kPi / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        float lx = corners[i], ly = corners[i + 1];
        _offsets[i] = lx * cosine - ly * sine + _x;
        _offsets[i + 1] = lx * sine + ly * cosine + _y;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float x = bone.getWorldX(), y = bone.getWorldY();
    for (int i = 0; i < 8; i += 2) {
        float ox = _offsets[i], oy = _offsets[i + 1];
        out[i] = ox * a + oy * b + x;
        out[i + 1] = ox * c + oy * d + y;
    }
}

}  // namespace engine::skeleton
