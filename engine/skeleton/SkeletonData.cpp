/*
 * Answers look-ups by name in the skeleton description. Bones, slots and events share one index
 * search over their name field, while skins and animations are scanned through getName(). Names
 * must match exactly, the first match in stored order wins, and an unknown name gives -1 or null.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skin.h"

namespace engine::skeleton {

namespace {
// Linear searches: skeletons hold tens of bones and slots, and look-ups by name are rare
// (binding a node, starting an animation), never per frame.
template <class T>
int indexByName(const std::vector<std::unique_ptr<T>>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

// Defined here because the unique_ptr members need the complete Skin and Animation types to
// destroy their objects, and the header only forward-declares them.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

int SkeletonData::findBoneIndex(std::string_view name) const { return indexByName(_bones, name); }

const BoneData* SkeletonData::findBone(std::string_view name) const {
    int i = findBoneIndex(name);
    // The -1 must be caught here, as getBone() indexes the vector without a range check.
    return i < 0 ? nullptr : getBone(i);
}

int SkeletonData::findSlotIndex(std::string_view name) const { return indexByName(_slots, name); }

const SlotData* SkeletonData::findSlot(std::string_view name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : getSlot(i);
}

const Skin* SkeletonData::findSkin(std::string_view name) const {
    for (const auto& skin : _skins)
        if (skin->getName() == name) return skin.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const {
    int i = indexByName(_events, name);
    return i < 0 ? nullptr : getEvent(i);
}

const Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& animation : _animations)
        if (animation->getName() == name) return animation.get();
    return nullptr;
}

}  // namespace engine::skeleton
