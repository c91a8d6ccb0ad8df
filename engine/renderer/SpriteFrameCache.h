#pragma once
// Sprite frames by name, read from texture-atlas property lists. Main thread only.
//
// Atlas plists: a "frames" dict of frame name -> frame dict, and a "metadata" dict with "format"
// and "textureFileName" (resolved beside the plist; without it, the plist's name with ".png").
// Frame dict per format:
//   0: x, y, width, height, offsetX, offsetY, originalWidth, originalHeight (numbers)
//   1: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}"
//   2: as 1, plus "rotated" (bool)
//   3: "textureRect", "spriteOffset", "spriteSize", "spriteSourceSize", "textureRotated",
//      "aliases" (more names of the same frame)
// A plist that was loaded is not read again; a frame name loaded again replaces the older frame.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // False (logged) when the plist or its texture cannot be loaded or holds no frames.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when there is no frame of that name (or alias).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // The frames the plist names.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Frames nobody else holds (reference count 1).
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    bool addFrames(const ValueMap& dict, Texture2D* texture, const std::string& plistPath);
    void eraseFrame(const std::string& name);

    std::unordered_map<std::string, SpriteFrame*> _frames;  // retained
    std::unordered_map<std::string, std::string> _aliases;  // alias -> frame name
    std::unordered_set<std::string> _loadedFiles;           // full paths
};

}  // namespace engine
