/*
 * Creates empty attachments for a skin's entries; the atlas-based kinds are tied to their picture
 * region here, and a missing region gives null with the reason left in _error.
 */
#include "engine/skeleton/AttachmentLoader.h"

#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skin.h"

namespace engine::skeleton {

// A bounding box has no picture, so no atlas lookup is needed and no missing region can make it
// fail.
std::unique_ptr<BoundingBoxAttachment> AttachmentLoader::newBoundingBoxAttachment(const Skin*, const std::string& name) {
    return std::make_unique<BoundingBoxAttachment>(name);
}

std::unique_ptr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(const Skin* skin, const std::string& name,
                                                                             const std::string& path) {
    // The lookup uses path, not name, so attachments with different names can share one picture.
    const AtlasRegion* region = _atlas.findRegion(path);
    if (!region) {
        // _error is not cleared on success, so it tells something just after a null result.
        _error = stringFormat("region not found in the atlas: %s (attachment %s, skin %s)", path.c_str(), name.c_str(),
                              skin ? skin->getName().c_str() : "none");
        return nullptr;
    }
    auto attachment = std::make_unique<RegionAttachment>(name);
    attachment->setPath(path);
    attachment->setRegion(region);
    return attachment;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const Skin* skin, const std::string& name,
                                                                         const std::string& path) {
    // Same lookup and failure rule as for regions; vertices are not set here.
    const AtlasRegion* region = _atlas.findRegion(path);
    if (!region) {
        _error = stringFormat("region not found in the atlas: %s (mesh %s, skin %s)", path.c_str(), name.c_str(),
                              skin ? skin->getName().c_str() : "none");
        return nullptr;
    }
    auto attachment = std::make_unique<MeshAttachment>(name);
    attachment->setPath(path);
    attachment->setRegion(region);
    return attachment;
}

}  // namespace engine::skeleton
