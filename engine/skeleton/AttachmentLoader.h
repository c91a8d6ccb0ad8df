#pragma once
// Makes the attachments a skeleton file names. The reader asks the loader for each attachment
// and fills in its placement; the atlas loader gives region and mesh attachments their image.
#include <memory>
#include <string>

namespace engine::skeleton {

class Atlas;
class BoundingBoxAttachment;
class MeshAttachment;
class RegionAttachment;
class Skin;

class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // skin: the skin being read, null for an attachment made outside any skin (the skeleton
    // node's picture replacements). Null fails the read with the loader's error text (getError()).
    virtual std::unique_ptr<RegionAttachment> newRegionAttachment(const Skin* skin, const std::string& name,
                                                                  const std::string& path) = 0;
    virtual std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin, const std::string& name,
                                                              const std::string& path) = 0;
    virtual std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(const Skin* skin,
                                                                            const std::string& name);
    const std::string& getError() const { return _error; }

protected:
    std::string _error;
};

// Looks images up in an atlas by path. The atlas must outlive the attachments. Thread-safe as
// long as each reading thread has its own loader (the error text is per loader).
class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas& atlas) : _atlas(atlas) {}
    std::unique_ptr<RegionAttachment> newRegionAttachment(const Skin* skin, const std::string& name,
                                                          const std::string& path) override;
    std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin, const std::string& name,
                                                      const std::string& path) override;
    const Atlas& getAtlas() const { return _atlas; }

private:
    const Atlas& _atlas;
};

}  // namespace engine::skeleton
