#pragma once
// One parsed skeleton shared by every node made from it: the skeleton data, the atlas its images
// come from and the attachment loader it was read with. Destroying it disposes the three (data,
// then atlas, then loader).
//
// Built on any thread (the preloader's workers build them); from then on its reference count
// changes on the main thread only (QXSkeletonDataCache, nodes).
#include <memory>

#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/SkeletonData.h"

class QXSkeletonData : public engine::Ref {
public:
    // Takes the three; the object starts with one reference, the caller's. Not autoreleased (a
    // worker thread may make it). Null when any is missing.
    static QXSkeletonData* create(std::unique_ptr<engine::skeleton::SkeletonData> data,
                                  std::unique_ptr<engine::skeleton::Atlas> atlas,
                                  std::unique_ptr<engine::skeleton::AttachmentLoader> loader);
    ~QXSkeletonData() override;

    const engine::skeleton::SkeletonData* getSkeletonData() const { return _data.get(); }
    const engine::skeleton::Atlas* getAtlas() const { return _atlas.get(); }
    engine::skeleton::AttachmentLoader* getAttachmentLoader() const { return _loader.get(); }

private:
    QXSkeletonData() = default;

    std::unique_ptr<engine::skeleton::SkeletonData> _data;
    std::unique_ptr<engine::skeleton::Atlas> _atlas;
    std::unique_ptr<engine::skeleton::AttachmentLoader> _loader;
};
