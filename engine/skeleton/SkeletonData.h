#pragma once
// The immutable description of a skeleton as read from its JSON file: bones, slots, skins,
// events and animations. SkeletonJson builds it once (on any thread); afterwards nothing in it
// changes, so any number of Skeleton instances on any thread may share one SkeletonData.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace engine::skeleton {

class Animation;
class Skin;

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    const BoneData* parent = nullptr;  // null for the root
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    // Whether the parent's world rotation and scale carry over to this bone.
    bool inheritRotation = true;
    bool inheritScale = true;
    Color4F color{0.61f, 0.61f, 0.61f, 1.0f};
};

struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* bone = nullptr;
    Color4F color{1, 1, 1, 1};
    std::string attachmentName;  // empty: no attachment in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One keyed occurrence of an event in an animation: what listeners receive. Keys that give no
// value of their own carry the event's defaults.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    const std::string& getHash() const { return _hash; }
    const std::string& getVersion() const { return _version; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    const std::string& getImagesPath() const { return _imagesPath; }

    int getBoneCount() const { return static_cast<int>(_bones.size()); }
    const BoneData* getBone(int index) const { return _bones[static_cast<size_t>(index)].get(); }
    const BoneData* findBone(std::string_view name) const;
    int findBoneIndex(std::string_view name) const;

    int getSlotCount() const { return static_cast<int>(_slots.size()); }
    const SlotData* getSlot(int index) const { return _slots[static_cast<size_t>(index)].get(); }
    const SlotData* findSlot(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;

    // The skin named "default", null when the file has none.
    const Skin* getDefaultSkin() const { return _defaultSkin; }
    int getSkinCount() const { return static_cast<int>(_skins.size()); }
    const Skin* getSkin(int index) const { return _skins[static_cast<size_t>(index)].get(); }
    const Skin* findSkin(std::string_view name) const;

    int getEventCount() const { return static_cast<int>(_events.size()); }
    const EventData* getEvent(int index) const { return _events[static_cast<size_t>(index)].get(); }
    const EventData* findEvent(std::string_view name) const;

    int getAnimationCount() const { return static_cast<int>(_animations.size()); }
    const Animation* getAnimation(int index) const { return _animations[static_cast<size_t>(index)].get(); }
    const Animation* findAnimation(std::string_view name) const;

    // The file the data was read from; empty for data read from memory. Names the skeleton in
    // missing-asset lines.
    const std::string& getFileName() const { return _fileName; }

private:
    friend class SkeletonJson;

    std::string _hash, _version, _imagesPath, _fileName;
    float _width = 0, _height = 0;
    std::vector<std::unique_ptr<BoneData>> _bones;
    std::vector<std::unique_ptr<SlotData>> _slots;
    std::vector<std::unique_ptr<Skin>> _skins;
    const Skin* _defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> _events;
    std::vector<std::unique_ptr<Animation>> _animations;
};

}  // namespace engine::skeleton
