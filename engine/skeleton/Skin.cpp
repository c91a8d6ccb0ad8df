/*
 * Stores attachments in one list per slot and exchanges what a skeleton shows when its skin
 * changes. Adding grows the slot table on demand, while lookups treat a slot outside it as empty.
 * A skin change needs both skins: the old one tells under which name a slot's attachment was
 * filed, and the new one supplies the replacement.
 */
#include "engine/skeleton/Skin.h"

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {
const std::vector<Skin::Entry> kNoEntries;
}

Skin::Skin(std::string name) : _name(std::move(name)) {}
Skin::~Skin() = default;

void Skin::addAttachment(int slotIndex, std::string name, std::unique_ptr<Attachment> attachment) {
    if (slotIndex < 0) return;
    if (static_cast<size_t>(slotIndex) >= _bySlot.size()) _bySlot.resize(static_cast<size_t>(slotIndex) + 1);
    auto& entries = _bySlot[static_cast<size_t>(slotIndex)];
    for (auto& e : entries) {
        if (e.name == name) {
            // The old attachment is destroyed here, and slots point to attachments without owning
            // them, so fill a skin before showing it.
            e.attachment = std::move(attachment);
            return;
        }
    }
    entries.push_back({slotIndex, std::move(name), std::move(attachment)});
}

const Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _bySlot.size()) return nullptr;
    for (const auto& e : _bySlot[static_cast<size_t>(slotIndex)])
        if (e.name == name) return e.attachment.get();
    return nullptr;
}

const std::vector<Skin::Entry>& Skin::getEntries(int slotIndex) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _bySlot.size()) return kNoEntries;
    return _bySlot[static_cast<size_t>(slotIndex)];
}

void Skin::attachAll(Skeleton& skeleton, const Skin& oldSkin) const {
    for (int i = 0; i < oldSkin.getSlotCount() && i < skeleton.getSlotCount(); ++i) {
        Slot& slot = skeleton.getSlot(i);
        const Attachment* current = slot.getAttachment();
        if (!current) continue;
        for (const auto& e : oldSkin.getEntries(i)) {
            // Found by pointer, so an attachment that does not come from oldSkin stays in its
            // slot.
            if (e.attachment.get() != current) continue;
            if (const Attachment* replacement = getAttachment(i, e.name)) slot.setAttachment(replacement);
            break;
        }
    }
}

}  // namespace engine::skeleton
