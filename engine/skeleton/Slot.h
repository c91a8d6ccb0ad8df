#pragma once
// One slot of a skeleton instance: which attachment it shows, in which colour, and the mesh
// deform animations put on that attachment.
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Attachment;
class Bone;
class Skeleton;

class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& getData() const { return *_data; }
    Bone& getBone() const { return *_bone; }
    Skeleton& getSkeleton() const;

    const Color4F& getColor() const { return _color; }
    Color4F& getColor() { return _color; }
    void setColor(const Color4F& color) { _color = color; }

    // Not owned: an attachment of the skeleton's data, or one the caller keeps alive while shown
    // (the skeleton node's image replacements).
    const Attachment* getAttachment() const { return _attachment; }
    // A different attachment drops the deform of the previous one.
    void setAttachment(const Attachment* attachment);

    // Deformed vertices of the current mesh attachment (see VertexAttachment::getDeformLength);
    // empty when none.
    const std::vector<float>& getDeform() const { return _deform; }
    std::vector<float>& getDeform() { return _deform; }

    // Setup colour and the setup attachment, looked up through the skeleton's skins.
    void setToSetupPose();

private:
    const SlotData* _data;
    Bone* _bone;
    Color4F _color;
    const Attachment* _attachment = nullptr;
    std::vector<float> _deform;
};

}  // namespace engine::skeleton
