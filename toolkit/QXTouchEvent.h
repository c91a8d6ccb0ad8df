#pragma once
// The record handed to every touch hook of QXBase. It is built for one hook call and gone right
// after it: hooks must not keep it (copy the values they need).
#include <cstdint>

#include "engine/base/Types.h"

namespace engine {
class Touch;
}  // namespace engine

class QXBase;

class QXTouchEvent {
public:
    // Touch point in the parent's space. In the will-move hook: the proposed new node position,
    // which the hook may change.
    engine::Vec2 point;
    // point minus the start point (parent space).
    engine::Vec2 offset;
    // World location minus the start world location.
    engine::Vec2 offsetWorld;
    // Largest absolute offsetWorld per axis so far, this sample included.
    engine::Vec2 maxOffsetWorld;
    // World location minus the previous move's world location.
    engine::Vec2 deltaWorld;
    // World location minus the point where the drag last turned back.
    engine::Vec2 offsetWorldFromTurn;
    // Milliseconds since the touch began.
    int64_t elapsedMs = 0;
    engine::Touch* touch = nullptr;
    QXBase* owner = nullptr;

    // Drag classification from offsetWorld and maxOffsetWorld; the game passes (30, 50, 10) or
    // (20, 50, 10). A horizontal drag-out has gone further than minDistance along x, never
    // strayed maxCross or more along y, and its x / y offset ratio exceeds ratio / maxCross (a
    // zero y offset counts as an infinite ratio). The up-down tests swap the axes.
    bool isDragOutLeftRight(float ratio, float maxCross, float minDistance) const;
    bool isDragOutUpDown(float ratio, float maxCross, float minDistance) const;
    bool isDragOutLeft(float ratio, float maxCross, float minDistance) const;
    bool isDragOutRight(float ratio, float maxCross, float minDistance) const;
    bool isDragOutUp(float ratio, float maxCross, float minDistance) const;
    bool isDragOutDown(float ratio, float maxCross, float minDistance) const;
    // Left-right, else up-down.
    bool isDragOut(float ratio, float maxCross, float minDistance) const;

    // The owner's "still a click" flag; clearing it makes the touch end without a click.
    bool isClick() const;
    void setIsClick(bool isClick);
};
