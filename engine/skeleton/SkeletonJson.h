#pragma once
// Reads skeleton data from the skeleton JSON format (the 3.x layout: skins as an object of
// skin name -> slot name -> attachment name). Thread-safe: a reader keeps its state to itself,
// so each thread reads with its own SkeletonJson (and its own attachment loader).
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Atlas;

class SkeletonJson {
public:
    // The loader makes the attachments and must outlive the reader.
    explicit SkeletonJson(AttachmentLoader& loader);
    // Reads with an AtlasAttachmentLoader over the atlas.
    explicit SkeletonJson(const Atlas& atlas);
    ~SkeletonJson();
    SkeletonJson(const SkeletonJson&) = delete;
    SkeletonJson& operator=(const SkeletonJson&) = delete;

    // Multiplies every length and position read (bones, attachments, translations, deforms).
    void setScale(float scale) { _scale = scale; }
    float getScale() const { return _scale; }

    // Null, with getError() set and a log line, when the text is not valid skeleton JSON. The
    // data refers to the loader's atlas: keep the atlas alive as long as the data.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    // Reads the file through FileUtils.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    // Why the last read failed; empty after a successful one.
    const std::string& getError() const { return _error; }

private:
    class Reader;

    std::unique_ptr<AttachmentLoader> _ownLoader;
    AttachmentLoader* _loader;
    float _scale = 1;
    std::string _error;
};

}  // namespace engine::skeleton
