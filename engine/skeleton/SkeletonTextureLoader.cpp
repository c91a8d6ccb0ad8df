#include "engine/skeleton/SkeletonTextureLoader.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::skeleton {

namespace {

// What a page's texture handle points at. Made by load() on any thread; only the main thread
// fills in and reads `texture` afterwards (the atlas reaches it through the caches' hand-over).
struct PageTexture {
    std::string path;
    RefPtr<Texture2D> texture;
    bool failed = false;
};

// Pages carry no mipmaps, and a mipmapped filter on a texture without them leaves it
// incomplete (drawn black): such filters use their filtering within one level.
GLenum glFilter(AtlasFilter filter) {
    switch (filter) {
        case AtlasFilter::Nearest:
        case AtlasFilter::MipMapNearestNearest:
        case AtlasFilter::MipMapNearestLinear: return GL_NEAREST;
        case AtlasFilter::Linear:
        case AtlasFilter::MipMap:
        case AtlasFilter::MipMapLinearNearest:
        case AtlasFilter::MipMapLinearLinear: break;
    }
    return GL_LINEAR;
}

GLenum glWrap(AtlasWrap wrap) { return wrap == AtlasWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

}  // namespace

TextureCacheAtlasLoader* TextureCacheAtlasLoader::getShared() {
    static TextureCacheAtlasLoader shared;
    return &shared;
}

TextureCacheAtlasLoader::TextureCacheAtlasLoader(std::string key, Texture2D* texture)
    : _lentKey(std::move(key)), _lentTexture(texture) {}

TextureCacheAtlasLoader::~TextureCacheAtlasLoader() = default;

AtlasTexture TextureCacheAtlasLoader::load(const AtlasPage& page, const std::string& path) {
    if (_lentTexture && page.name == _lentKey) {
        auto* record = new PageTexture{path, _lentTexture, false};
        return {record, _lentTexture->getPixelsWide(), _lentTexture->getPixelsHigh()};
    }
    int width = 0, height = 0;
    if (Texture2D* cached = TextureCache::getInstance()->findTextureThreadSafe(path)) {
        width = cached->getPixelsWide();
        height = cached->getPixelsHigh();
    } else if (!FileUtils::getInstance()->isFileExist(path)) {
        return {};
    }
    return {new PageTexture{path, nullptr, false}, width, height};
}

void TextureCacheAtlasLoader::unload(const AtlasPage& page) { delete static_cast<PageTexture*>(page.texture); }

Texture2D* TextureCacheAtlasLoader::getPageTexture(const AtlasPage& page) {
    auto* record = static_cast<PageTexture*>(page.texture);
    if (!record) return nullptr;
    if (record->texture || record->failed) return record->texture.get();
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->getTextureForKey(record->path);
    if (!texture) texture = cache->addImage(record->path);
    if (!texture) {
        record->failed = true;
        ENGINE_LOG("atlas page picture cannot be loaded: %s", record->path.c_str());
        return nullptr;
    }
    // The page's filtering and wrapping, as its header asks.
    Texture2D::TexParams params;
    params.minFilter = glFilter(page.minFilter);
    params.magFilter = glFilter(page.magFilter);
    params.wrapS = glWrap(page.uWrap);
    params.wrapT = glWrap(page.vWrap);
    texture->setTexParameters(params);
    record->texture.reset(texture);
    return texture;
}

}  // namespace engine::skeleton
