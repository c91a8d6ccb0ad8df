#include "engine/skeleton/Bone.h"

#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;
}  // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : _data(&data), _skeleton(&skeleton), _parent(parent) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    _x = _data->x;
    _y = _data->y;
    _rotation = _data->rotation;
    _scaleX = _data->scaleX;
    _scaleY = _data->scaleY;
    _shearX = _data->shearX;
    _shearY = _data->shearY;
}

void Bone::updateWorldTransform() {
    // Local matrix: the x axis turned by rotation + shearX, the y axis by rotation + 90 + shearY,
    // each scaled.
    float la, lb, lc, ld;
    if (_shearX == 0 && _shearY == 0) {
        float r = _rotation * kDegToRad, cosine = std::cos(r), sine = std::sin(r);
        la = cosine * _scaleX;
        lc = sine * _scaleX;
        lb = -sine * _scaleY;
        ld = cosine * _scaleY;
    } else {
        float rx = (_rotation + _shearX) * kDegToRad, ry = (_rotation + 90 + _shearY) * kDegToRad;
        la = std::cos(rx) * _scaleX;
        lc = std::sin(rx) * _scaleX;
        lb = std::cos(ry) * _scaleY;
        ld = std::sin(ry) * _scaleY;
    }
    const float fx = _skeleton->getFlipX() ? -1.0f : 1.0f;
    const float fy = _skeleton->getFlipY() ? -1.0f : 1.0f;
    if (!_parent) {
        _a = la * fx;
        _b = lb * fx;
        _c = lc * fy;
        _d = ld * fy;
        _worldX = _x * fx + _skeleton->getX();
        _worldY = _y * fy + _skeleton->getY();
        return;
    }
    const Bone& p = *_parent;
    const float pa = p._a, pb = p._b, pc = p._c, pd = p._d;
    _worldX = pa * _x + pb * _y + p._worldX;
    _worldY = pc * _x + pd * _y + p._worldY;
    const bool inheritRotation = _data->inheritRotation, inheritScale = _data->inheritScale;
    if (inheritRotation && inheritScale) {
        _a = pa * la + pb * lc;
        _b = pa * lb + pb * ld;
        _c = pc * la + pd * lc;
        _d = pc * lb + pd * ld;
    } else if (inheritRotation) {
        // The parent's axes with their lengths taken out: its rotation, shear and any
        // reflection (the skeleton's flip included) carry over, its scale does not.
        float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
        float na = sx != 0 ? pa / sx : fx, nc = sx != 0 ? pc / sx : 0;
        float nb = sy != 0 ? pb / sy : 0, nd = sy != 0 ? pd / sy : fy;
        _a = na * la + nb * lc;
        _b = na * lb + nb * ld;
        _c = nc * la + nd * lc;
        _d = nc * lb + nd * ld;
    } else if (inheritScale) {
        // The parent's world scale multiplies this bone's own scale along its own axes; the
        // parent's rotation is dropped. A reflection by the parent's scale is kept on y.
        float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
        if ((pa * pd - pb * pc < 0) != (fx * fy < 0)) sy = -sy;
        _a = la * sx * fx;
        _b = lb * sy * fx;
        _c = lc * sx * fy;
        _d = ld * sy * fy;
    } else {
        _a = la * fx;
        _b = lb * fx;
        _c = lc * fy;
        _d = ld * fy;
    }
}

float Bone::getWorldRotationX() const { return std::atan2(_c, _a) * kRadToDeg; }
float Bone::getWorldRotationY() const { return std::atan2(_d, _b) * kRadToDeg; }
float Bone::getWorldScaleX() const { return std::sqrt(_a * _a + _c * _c); }
float Bone::getWorldScaleY() const { return std::sqrt(_b * _b + _d * _d); }

void Bone::worldToLocal(float worldX, float worldY, float& localX, float& localY) const {
    float det = _a * _d - _b * _c;
    if (det == 0) {
        localX = localY = 0;
        return;
    }
    float dx = worldX - _worldX, dy = worldY - _worldY;
    localX = (dx * _d - dy * _b) / det;
    localY = (dy * _a - dx * _c) / det;
}

void Bone::localToWorld(float localX, float localY, float& worldX, float& worldY) const {
    worldX = localX * _a + localY * _b + _worldX;
    worldY = localX * _c + localY * _d + _worldY;
}

}  // namespace engine::skeleton
