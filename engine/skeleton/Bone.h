#pragma once
// One bone of a skeleton instance: its local pose (written by animations and by game code) and
// its world transform, computed from the parent's by updateWorldTransform().
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Skeleton;

class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    const BoneData& getData() const { return *_data; }
    Skeleton& getSkeleton() const { return *_skeleton; }
    Bone* getParent() const { return _parent; }

    // Local pose, relative to the parent. Animations change only what they key; values game code
    // writes stay until an animation keys them or the pose is reset.
    float getX() const { return _x; }
    void setX(float v) { _x = v; }
    float getY() const { return _y; }
    void setY(float v) { _y = v; }
    float getRotation() const { return _rotation; }  // degrees, counter-clockwise
    void setRotation(float v) { _rotation = v; }
    float getScaleX() const { return _scaleX; }
    void setScaleX(float v) { _scaleX = v; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float v) { _scaleY = v; }
    float getShearX() const { return _shearX; }
    void setShearX(float v) { _shearX = v; }
    float getShearY() const { return _shearY; }
    void setShearY(float v) { _shearY = v; }

    void setToSetupPose();

    // World transform in skeleton space: (x, y) maps to (a x + b y + worldX, c x + d y + worldY).
    // The parent's must be current; Skeleton::updateWorldTransform does all bones in order.
    void updateWorldTransform();
    float getA() const { return _a; }
    float getB() const { return _b; }
    float getC() const { return _c; }
    float getD() const { return _d; }
    float getWorldX() const { return _worldX; }
    float getWorldY() const { return _worldY; }
    // Direction of the bone's local x and y axes in the world, degrees.
    float getWorldRotationX() const;
    float getWorldRotationY() const;
    // Length of the bone's local x and y axes in the world.
    float getWorldScaleX() const;
    float getWorldScaleY() const;

    void worldToLocal(float worldX, float worldY, float& localX, float& localY) const;
    void localToWorld(float localX, float localY, float& worldX, float& worldY) const;

private:
    const BoneData* _data;
    Skeleton* _skeleton;
    Bone* _parent;
    float _x = 0, _y = 0, _rotation = 0, _scaleX = 1, _scaleY = 1, _shearX = 0, _shearY = 0;
    float _a = 1, _b = 0, _c = 0, _d = 1, _worldX = 0, _worldY = 0;
};

}  // namespace engine::skeleton
