/*
 * Bundles the three objects of one parsed skeleton under a single reference count: create moves
 * them in, and dropping the last reference disposes them.
 */
#include "toolkit/QXSkeletonData.h"

#include <new>

QXSkeletonData* QXSkeletonData::create(std::unique_ptr<engine::skeleton::SkeletonData> data,
                                       std::unique_ptr<engine::skeleton::Atlas> atlas,
                                       std::unique_ptr<engine::skeleton::AttachmentLoader> loader) {
    // On failure the parts passed in are freed with the parameters, so the caller has nothing left
    // to dispose.
    if (!data || !atlas || !loader) return nullptr;
    auto* result = new (std::nothrow) QXSkeletonData();
    if (!result) return nullptr;
    result->_data = std::move(data);
    result->_atlas = std::move(atlas);
    result->_loader = std::move(loader);
    return result;
}

// The data refers to the atlas's regions, and the loader to the atlas.
QXSkeletonData::~QXSkeletonData() {
    _data.reset();
    _atlas.reset();
    _loader.reset();
}
