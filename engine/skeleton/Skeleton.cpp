/*
 * Builds a posed instance from shared skeleton data and manages its pose, skin and attachments.
 * Local poses are set first; updateWorldTransform() then turns them into the world transforms that
 * getBounds() reads, so bounds are only as fresh as the last update. Attachment names resolve
 * through the current skin, then the default skin. The draw order points into the slot vector and
 * bones point at their parents, so neither vector may reallocate once filled.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <limits>

#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skin.h"

namespace engine::skeleton {

Skeleton::Skeleton(const SkeletonData& data) : _data(&data) {
    // Each bone keeps a raw pointer to its parent in this same vector, so the full capacity is
    // reserved first; growing midway would leave those pointers dangling.
    _bones.reserve(static_cast<size_t>(data.getBoneCount()));
    for (int i = 0; i < data.getBoneCount(); ++i) {
        const BoneData* bd = data.getBone(i);
        // The reader guarantees parents come first.
        Bone* parent = bd->parent ? &_bones[static_cast<size_t>(bd->parent->index)] : nullptr;
        _bones.emplace_back(*bd, *this, parent);
    }
    _slots.reserve(static_cast<size_t>(data.getSlotCount()));
    for (int i = 0; i < data.getSlotCount(); ++i) {
        const SlotData* sd = data.getSlot(i);
        _slots.emplace_back(*sd, _bones[static_cast<size_t>(sd->bone->index)]);
    }
    _drawOrder.reserve(_slots.size());
    for (Slot& slot : _slots) _drawOrder.push_back(&slot);
    // Only the slots need this here: the Bone constructor has already applied each bone's setup
    // pose.
    setSlotsToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    int i = _data->findBoneIndex(name);
    // Bones were built in data order, so an index found in the data addresses the matching bone
    // here.
    return i < 0 ? nullptr : &_bones[static_cast<size_t>(i)];
}

Slot* Skeleton::findSlot(std::string_view name) {
    int i = _data->findSlotIndex(name);
    return i < 0 ? nullptr : &_slots[static_cast<size_t>(i)];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : _bones) bone.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // Rewrites the entries in place, which relies on the draw order still having one entry per
    // slot.
    for (size_t i = 0; i < _slots.size(); ++i) _drawOrder[i] = &_slots[i];
    for (Slot& slot : _slots) slot.setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : _bones) bone.updateWorldTransform();
}

void Skeleton::setSkin(const Skin* skin) {
    if (skin == _skin) return;
    if (skin) {
        if (_skin) {
            skin->attachAll(*this, *_skin);
        } else {
            // A slot whose setup attachment the new skin lacks keeps what it shows now.
            for (Slot& slot : _slots) {
                const std::string& name = slot.getData().attachmentName;
                if (name.empty()) continue;
                if (const Attachment* a = skin->getAttachment(slot.getData().index, name)) slot.setAttachment(a);
            }
        }
    }
    // Null changes no slot: the attachments shown stay, and later look-ups by name use the default
    // skin alone.
    _skin = skin;
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* skin = _data->findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

const Attachment* Skeleton::getAttachment(int slotIndex, std::string_view name) const {
    if (name.empty()) return nullptr;
    if (_skin)
        if (const Attachment* a = _skin->getAttachment(slotIndex, name)) return a;
    const Skin* defaultSkin = _data->getDefaultSkin();
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

const Attachment* Skeleton::getAttachment(std::string_view slotName, std::string_view name) const {
    int i = _data->findSlotIndex(slotName);
    return i < 0 ? nullptr : getAttachment(i, name);
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view name) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (name.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(slot->getData().index, name);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

Rect Skeleton::getBounds() const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    // lowest() is needed because min() for float is the smallest positive value, which would be
    // wrong when every coordinate is negative.
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (const Slot* slot : _drawOrder) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        // Stays 0 for other attachment types, such as bounding boxes, so the loop below skips
        // them.
        int count = 0;
        if (attachment->getType() == AttachmentType::Region) {
            _scratch.resize(8);
            static_cast<const RegionAttachment*>(attachment)->computeWorldVertices(slot->getBone(), _scratch.data());
            count = 8;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            auto* mesh = static_cast<const MeshAttachment*>(attachment);
            count = mesh->getWorldVerticesLength();
            _scratch.resize(static_cast<size_t>(count));
            mesh->computeWorldVertices(*slot, _scratch.data());
        }
        for (int i = 0; i + 1 < count; i += 2) {
            minX = std::min(minX, _scratch[i]);
            maxX = std::max(maxX, _scratch[i]);
            minY = std::min(minY, _scratch[i + 1]);
            maxY = std::max(maxY, _scratch[i + 1]);
            any = true;
        }
    }
    if (!any) return Rect::ZERO;
    // Corners turned into origin and size: x from -20 to 30 and y from 0 to 40 give {-20, 0, 50,
    // 40}.
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::skeleton
