#pragma once
// A named set of attachments, keyed by slot index and attachment name. Skins swap the look of a
// skeleton (one animal's colours for another's) without touching its bones or animations.
// Immutable once read; owned by its SkeletonData.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::skeleton {

class Attachment;
class Skeleton;

class Skin {
public:
    struct Entry {
        int slotIndex;
        std::string name;
        std::unique_ptr<Attachment> attachment;
    };

    explicit Skin(std::string name);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    const std::string& getName() const { return _name; }

    // A second attachment under the same slot and name replaces the first.
    void addAttachment(int slotIndex, std::string name, std::unique_ptr<Attachment> attachment);
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;

    // The entries of one slot, in the order they were added.
    const std::vector<Entry>& getEntries(int slotIndex) const;
    int getSlotCount() const { return static_cast<int>(_bySlot.size()); }

    // Skin change: every slot of the skeleton that shows an attachment of oldSkin gets this skin's
    // attachment of the same name, when it has one.
    void attachAll(Skeleton& skeleton, const Skin& oldSkin) const;

private:
    std::string _name;
    std::vector<std::vector<Entry>> _bySlot;  // index: slot index
};

}  // namespace engine::skeleton
