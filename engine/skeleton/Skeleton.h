#pragma once
// One posed instance of a SkeletonData: bones, slots, draw order and skin. Many instances share
// one data object. Main thread only (each instance belongs to one node).
#include <string_view>
#include <vector>

#include "engine/base/Types.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/Slot.h"

namespace engine::skeleton {

class Attachment;
class Skin;

class Skeleton {
public:
    // Starts in the setup pose, without a skin (attachments come from the default skin), with
    // world transforms computed.
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *_data; }

    int getBoneCount() const { return static_cast<int>(_bones.size()); }
    Bone& getBone(int index) { return _bones[static_cast<size_t>(index)]; }
    const Bone& getBone(int index) const { return _bones[static_cast<size_t>(index)]; }
    // The first bone ("root" in every file of the game); null for a skeleton without bones.
    Bone* getRootBone() { return _bones.empty() ? nullptr : &_bones.front(); }
    Bone* findBone(std::string_view name);
    int findBoneIndex(std::string_view name) const { return _data->findBoneIndex(name); }

    int getSlotCount() const { return static_cast<int>(_slots.size()); }
    Slot& getSlot(int index) { return _slots[static_cast<size_t>(index)]; }
    const Slot& getSlot(int index) const { return _slots[static_cast<size_t>(index)]; }
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const { return _data->findSlotIndex(name); }

    // Slots in drawing order, back to front. Draw order keys rearrange it.
    const std::vector<Slot*>& getDrawOrder() const { return _drawOrder; }
    std::vector<Slot*>& getDrawOrder() { return _drawOrder; }

    void setToSetupPose();
    void setBonesToSetupPose();
    // Colours, setup attachments and the setup draw order.
    void setSlotsToSetupPose();

    // Every bone's world transform, parents first.
    void updateWorldTransform();

    const Skin* getSkin() const { return _skin; }
    // Skin change: slots showing an attachment of the old skin get the new skin's attachment of
    // the same name; with no old skin, each slot's setup attachment is taken from the new skin
    // when it has one. Null removes the skin.
    void setSkin(const Skin* skin);
    // False (skin unchanged) when the data has no skin of that name.
    bool setSkin(std::string_view name);

    // The slot's attachment of that name from the current skin, else from the default skin.
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    const Attachment* getAttachment(std::string_view slotName, std::string_view name) const;
    // Shows the named attachment in the slot (empty name: none). False, nothing changed, when the
    // slot or the attachment does not exist.
    bool setAttachment(std::string_view slotName, std::string_view name);

    // Colour multiplied into every slot's.
    const Color4F& getColor() const { return _color; }
    void setColor(const Color4F& color) { _color = color; }

    // Position of the root in skeleton space, and mirroring of the whole skeleton.
    float getX() const { return _x; }
    float getY() const { return _y; }
    void setPosition(float x, float y) { _x = x; _y = y; }
    bool getFlipX() const { return _flipX; }
    void setFlipX(bool flip) { _flipX = flip; }
    bool getFlipY() const { return _flipY; }
    void setFlipY(bool flip) { _flipY = flip; }

    // Smallest rectangle holding the world vertices of every region and mesh attachment shown,
    // from the current world transforms; Rect::ZERO when nothing is shown.
    Rect getBounds() const;

private:
    const SkeletonData* _data;
    std::vector<Bone> _bones;  // never resized after construction: bones point at their parents
    std::vector<Slot> _slots;
    std::vector<Slot*> _drawOrder;
    const Skin* _skin = nullptr;
    Color4F _color{1, 1, 1, 1};
    float _x = 0, _y = 0;
    bool _flipX = false, _flipY = false;
    mutable std::vector<float> _scratch;
};

}  // namespace engine::skeleton
