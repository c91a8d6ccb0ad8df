/*
 * Turns a finger position into small offsets of the eye bones. Registering bones fills the bone,
 * anchor, target and rest lists; a follow call rewrites the targets, and the frame update moves
 * the bones towards them. Bones must be registered before a follow call, which aims those held at
 * that moment.
 */
#include "foundation/VelloranBulk.h"

#include <algorithm>

#include "engine/platform/Touch.h"
#include "engine/skeleton/Bone.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Vec2;

VelloranBulk* VelloranBulk::create() { return engine::createObject<VelloranBulk>(); }

void VelloranBulk::setEyeBone(QXSkeletonAnimation* skeleton, const std::string& leftBone,
                              const std::string& rightBone, float range) {
    _bones.clear();
    _targets.clear();
    _anchors.clear();
    _restPositions.clear();
    _skeleton.reset(skeleton);
    if (skeleton) {
        for (const std::string* name : {&leftBone, &rightBone}) {
            engine::skeleton::Bone* bone = skeleton->findBone(*name);
            if (!bone) continue;
            // A bone that is not found adds no anchor either, so index i means the same eye in all
            // four lists.
            _anchors.push_back(skeleton->getBoneWorldPosition(*name));
            _bones.push_back(bone);
        }
        for (engine::skeleton::Bone* bone : _bones) {
            _targets.emplace_back(bone->getX(), bone->getY());
            _restPositions.emplace_back(bone->getX(), bone->getY());
        }
    }
    _range = range;
}

void VelloranBulk::setEyeSprite(QXSprite* left, QXSprite* right, float range) {
    _bones.clear();
    _targets.clear();
    _anchors.clear();
    _restPositions.clear();
    _eyeSprites.clear();
    _skeleton.reset(nullptr);
    for (QXSprite* eye : {left, right}) {
        if (!eye) continue;
        _eyeSprites.emplace_back(eye);
        _anchors.push_back(eye->getPositionWorld());
    }
    _range = range;
}

void VelloranBulk::setEyeFollowPos(QXTouchEvent* event) {
    if (!event || !event->touch) return;
    setEyeFollowPos(event->touch->getLocation());
}

void VelloranBulk::setEyeFollowPos(const Vec2& worldPoint) {
    _following = true;
    for (size_t i = 0; i < _bones.size(); ++i) {
        const Vec2 d = worldPoint - _anchors[i];
        const float distance = d.length();
        // A finger exactly on the anchor gives no direction; dividing by zero length would carry
        // NaN through the target into the bone.
        const Vec2 direction = distance > 0 ? d / distance : Vec2::ZERO;
        // The pull grows with distance up to the range: with range 10, 150 points give 5 and 600
        // points give 10.
        const float pull = std::min(distance, _maxDistance) / _maxDistance * _range;
        _targets[i] = _restPositions[i] + direction * pull;
    }
}

void VelloranBulk::endEyeFollow() { _targets = _restPositions; }

void VelloranBulk::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();
    scheduleUpdateWithPriority(kUpdatePriority);
}

void VelloranBulk::onExit() {
    unscheduleUpdate();
    QXLayer::onExit();
}

void VelloranBulk::update(float dt) {
    QXLayer::update(dt);
    // Until the first follow call the bones are left as they are.
    if (!_following) return;
    for (size_t i = 0; i < _bones.size(); ++i) {
        engine::skeleton::Bone* bone = _bones[i];
        // From 0 towards a target of 5, x becomes 0.5, then 0.95.
        bone->setX(bone->getX() + (_targets[i].x - bone->getX()) * 0.1f);
        bone->setY(bone->getY() + (_targets[i].y - bone->getY()) * 0.1f);
    }
}
