#pragma once
// Makes a patient's eyes look at the child's finger: while something is dragged, each eye bone of
// the patient's skeleton is pulled a few points towards the finger; after the drag the bones glide
// back to rest. The glide closes one tenth of the remaining gap per frame (the frame time is not
// used). A layer with no content of its own, added to the play scene once.
//
// Where in the frame: the ease runs as a per-frame update at priority kUpdatePriority (-1), after
// the action manager and before the skeleton node's own update (priority 0). The bone's local
// x and y written here are then part of the same frame's animation apply (which overrides them
// only if an animation keys those bones) and world-transform update, so the frame drawn shows the
// eyes where the ease put them and nodes bound to the eye bones follow in the same frame.
//
// Main thread only.
#include <vector>

#include "engine/base/Ref.h"
#include "toolkit/QXLayer.h"

namespace engine::skeleton {
class Bone;
}

class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;

class VelloranBulk : public QXLayer {
public:
    static constexpr int kUpdatePriority = -1;
    static constexpr float kMaxDistance = 300;  // finger distance of the full pull, points

    static VelloranBulk* create();

    // Registers the two eye bones (left, then right; a name the skeleton lacks is skipped), each
    // with its world position as anchor and its local position as rest and target, replacing any
    // earlier set. range: the full pull in the bone's local units.
    void setEyeBone(QXSkeletonAnimation* skeleton, const std::string& leftBone, const std::string& rightBone,
                    float range);
    // Registers two eye sprites instead (their world positions as anchors). The per-frame ease
    // moves bones only; the sprites are kept for the owner.
    void setEyeSprite(QXSprite* left, QXSprite* right, float range);
    // Starts following and aims every eye at the touch.
    void setEyeFollowPos(QXTouchEvent* event);
    // Aims at the world point (the touch's location).
    void setEyeFollowPos(const engine::Vec2& worldPoint);
    // Targets back to rest; following stays on, so the eyes glide back.
    void endEyeFollow();

    bool isFollowing() const { return _following; }
    size_t getBoneCount() const { return _bones.size(); }
    const std::vector<engine::Vec2>& getTargets() const { return _targets; }
    const std::vector<engine::Vec2>& getAnchors() const { return _anchors; }
    const std::vector<engine::Vec2>& getRestPositions() const { return _restPositions; }
    float getRange() const { return _range; }

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

private:
    bool _following = false;
    engine::RefPtr<QXSkeletonAnimation> _skeleton;  // keeps the bones alive
    std::vector<engine::RefPtr<QXSprite>> _eyeSprites;
    std::vector<engine::skeleton::Bone*> _bones;
    std::vector<engine::Vec2> _targets;
    std::vector<engine::Vec2> _anchors;
    std::vector<engine::Vec2> _restPositions;
    float _maxDistance = kMaxDistance;
    float _range = 10;
};
