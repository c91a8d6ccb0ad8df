/*
 * Classifies a drag by its current world offset and by how far it has strayed across the main
 * axis, and passes the click flag through to the owner. The one-sided tests add a sign check to
 * the shared axis tests.
 */
#include "toolkit/QXTouchEvent.h"

#include <cmath>

#include "toolkit/QXBase.h"

namespace {

// along / cross > ratio / maxCross, a zero cross offset counting as an infinite ratio.
bool ratioPasses(float along, float cross, float ratio, float maxCross) {
    if (cross == 0) return true;
    // With ratio 30 and maxCross 50 the limit is 0.6: 30 along and 40 across gives 0.75 and
    // passes, 20 along and 40 across gives 0.5 and fails.
    return along / cross > ratio / maxCross;
}

}  // namespace

bool QXTouchEvent::isDragOutLeftRight(float ratio, float maxCross, float minDistance) const {
    float along = std::fabs(offsetWorld.x);
    // The cross test uses the largest offset so far, so a touch that strayed and came back still
    // fails.
    return along > minDistance && maxOffsetWorld.y < maxCross &&
           ratioPasses(along, std::fabs(offsetWorld.y), ratio, maxCross);
}

bool QXTouchEvent::isDragOutUpDown(float ratio, float maxCross, float minDistance) const {
    float along = std::fabs(offsetWorld.y);
    return along > minDistance && maxOffsetWorld.x < maxCross &&
           ratioPasses(along, std::fabs(offsetWorld.x), ratio, maxCross);
}

bool QXTouchEvent::isDragOutLeft(float ratio, float maxCross, float minDistance) const {
    return offsetWorld.x < -minDistance && isDragOutLeftRight(ratio, maxCross, minDistance);
}

bool QXTouchEvent::isDragOutRight(float ratio, float maxCross, float minDistance) const {
    return offsetWorld.x > minDistance && isDragOutLeftRight(ratio, maxCross, minDistance);
}

bool QXTouchEvent::isDragOutUp(float ratio, float maxCross, float minDistance) const {
    return offsetWorld.y > minDistance && isDragOutUpDown(ratio, maxCross, minDistance);
}

bool QXTouchEvent::isDragOutDown(float ratio, float maxCross, float minDistance) const {
    return offsetWorld.y < -minDistance && isDragOutUpDown(ratio, maxCross, minDistance);
}

// Both tests can hold for one diagonal drag, such as 45 by 45 with (30, 50, 10).
bool QXTouchEvent::isDragOut(float ratio, float maxCross, float minDistance) const {
    return isDragOutLeftRight(ratio, maxCross, minDistance) || isDragOutUpDown(ratio, maxCross, minDistance);
}

bool QXTouchEvent::isClick() const { return owner && owner->isClick(); }

void QXTouchEvent::setIsClick(bool isClick) {
    if (owner) owner->setIsClick(isClick);
}
