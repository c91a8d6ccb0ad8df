/*
 * Turns atlas property lists into named sprite frames and hands them out by name or alias. Loading
 * resolves the plist to a full path, skips it if that path is already recorded, gets the texture,
 * lets addFrames build a frame per entry, and records the path only after that succeeded, so a
 * failed sheet can be tried again. The frame map holds raw pointers with one reference each, so
 * whatever takes an entry out must release it. Look-ups return the frame without a reference for
 * the caller.
 */
#include "engine/renderer/SpriteFrameCache.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

SpriteFrameCache* s_instance = nullptr;

// Returns a reference into the map, or to the shared Value::Null for a missing key, so absent
// entries need no checks here. The map must outlive the result.
const Value& member(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// The texture an atlas names: its metadata's file beside the plist, else the plist's own name
// with ".png".
std::string texturePathFor(const ValueMap& dict, const std::string& plistPath) {
    std::string name = member(member(dict, "metadata").asValueMap(), "textureFileName").asString();
    if (name.empty()) {
        size_t dot = plistPath.find_last_of('.');
        size_t slash = plistPath.find_last_of('/');
        // A dot counts as an extension only after the last slash: "ui/hero.plist" gives
        // "ui/hero.png", while "a.b/hero" has its dot at 1 and its slash at 3, so the whole path
        // is kept and becomes "a.b/hero.png".
        std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                               ? plistPath.substr(0, dot)
                               : plistPath;
        return base + ".png";
    }
    if (FileUtils::getInstance()->isAbsolutePath(name)) return name;
    size_t slash = plistPath.find_last_of('/');
    // The slash is kept by the + 1: "ui/hero.plist" naming "skin.png" gives "ui/skin.png".
    return slash == std::string::npos ? name : plistPath.substr(0, slash + 1) + name;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    // Detached first: code run by the destructor that asks for the instance must not see this one.
    SpriteFrameCache* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

// The map's pointers are raw, so the references must be given back before the members are
// destroyed.
SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) {
        ENGINE_LOG("sprite sheet \"%s\" not found", plist.c_str());
        return false;
    }
    // The resolved path is the key, so two spellings that resolve to the same file count as one
    // sheet.
    if (_loadedFiles.count(fullPath)) return true;
    ValueMap dict = PropertyList::valueMapFromFile(fullPath);
    std::string texturePath = texturePathFor(dict, fullPath);
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        ENGINE_LOG("texture \"%s\" of sprite sheet \"%s\" cannot be loaded", texturePath.c_str(), plist.c_str());
        return false;
    }
    if (!addFrames(dict, texture, plist)) return false;
    _loadedFiles.insert(fullPath);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The texture is fetched before the sheet is looked up, so this overload fails on a bad
    // texture even when the sheet is already loaded.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        ENGINE_LOG("texture \"%s\" of sprite sheet \"%s\" cannot be loaded", textureFile.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty() || !texture) {
        ENGINE_LOG("sprite sheet \"%s\" not found", plist.c_str());
        return false;
    }
    if (_loadedFiles.count(fullPath)) return true;
    if (!addFrames(PropertyList::valueMapFromFile(fullPath), texture, plist)) return false;
    _loadedFiles.insert(fullPath);
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    return !fullPath.empty() && _loadedFiles.count(fullPath) > 0;
}

bool SpriteFrameCache::addFrames(const ValueMap& dict, Texture2D* texture, const std::string& plistPath) {
    const ValueMap& frames = member(dict, "frames").asValueMap();
    int format = member(member(dict, "metadata").asValueMap(), "format").asInt();
    // Checked before the loop, so a refused sheet leaves the existing frames and aliases
    // untouched.
    if (frames.empty() || format < 0 || format > 3) {
        ENGINE_LOG("sprite sheet \"%s\": no frames or unsupported format %d", plistPath.c_str(), format);
        return false;
    }
    for (const auto& [name, value] : frames) {
        const ValueMap& f = value.asValueMap();
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size originalSize;
        if (format == 0) {
            rect = Rect(member(f, "x").asFloat(), member(f, "y").asFloat(), member(f, "width").asFloat(),
                        member(f, "height").asFloat());
            offset = Vec2(member(f, "offsetX").asFloat(), member(f, "offsetY").asFloat());
            // A negative original size is taken by its magnitude: -64 becomes 64.
            originalSize = Size(std::fabs(member(f, "originalWidth").asFloat()),
                                std::fabs(member(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            rect = RectFromString(member(f, "frame").asString());
            // Format 1 ignores a "rotated" key even if one is present.
            rotated = format == 2 && member(f, "rotated").asBool();
            offset = PointFromString(member(f, "offset").asString());
            originalSize = SizeFromString(member(f, "sourceSize").asString());
        } else {
            Rect textureRect = RectFromString(member(f, "textureRect").asString());
            // Only the origin comes from textureRect. The size comes from spriteSize, because a
            // frame's rect carries the picture's own width and height even when it is stored
            // turned.
            rect = Rect(textureRect.origin, SizeFromString(member(f, "spriteSize").asString()));
            rotated = member(f, "textureRotated").asBool();
            offset = PointFromString(member(f, "spriteOffset").asString());
            originalSize = SizeFromString(member(f, "spriteSourceSize").asString());
            // An alias stores the frame's name, not its pointer, so it follows along when that
            // frame is replaced. An alias already known is pointed at the new name.
            for (const Value& alias : member(f, "aliases").asValueVector()) _aliases[alias.asString()] = name;
        }
        // The new frame is autoreleased; the retain in addSpriteFrame is what keeps it beyond
        // that.
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, originalSize);
        if (frame) addSpriteFrame(frame, name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released: if the same frame is added again under its name
    // and the cache holds the last reference, the count goes 1, 2, 1 instead of reaching 0 and
    // destroying it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    // A real frame name wins over an alias of the same spelling. An alias whose frame has been
    // removed finds nothing and yields null.
    if (it != _frames.end()) return it->second;
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::eraseFrame(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto alias = _aliases.find(name);
    if (alias != _aliases.end()) {
        // Copied because erasing the alias destroys the string it refers to. The frame itself
        // goes, so its other aliases stop finding it too.
        std::string target = alias->second;
        _aliases.erase(alias);
        eraseFrame(target);
    } else {
        eraseFrame(name);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) return;
    // Frames carry no record of their sheet, so the plist is read again to learn the names. They
    // are erased by name alone, whichever sheet supplied the current frame.
    ValueMap dict = PropertyList::valueMapFromFile(fullPath);
    for (const auto& [name, value] : member(dict, "frames").asValueMap()) eraseFrame(name);
    _loadedFiles.erase(fullPath);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getTexture() == texture) {
            it->second->release();
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _frames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // A sheet that lost frames is read again when asked for.
    if (removed) _loadedFiles.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    // Clearing the map would drop only the pointers, so each reference is released first.
    for (auto& [name, frame] : _frames) frame->release();
    _frames.clear();
    _aliases.clear();
    _loadedFiles.clear();
}

}  // namespace engine
