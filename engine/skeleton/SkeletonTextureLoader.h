#pragma once
// Atlas pages of the skeleton node: pictures found in the engine's TextureCache by file name.
//
// Reading an atlas may happen on the preloader's worker threads, where no texture may be created
// or retained. So load() only looks the picture up (TextureCache::findTextureThreadSafe, for its
// pixel size) and gives the page a small record naming the file; the texture itself is taken,
// retained by the page, the first time the main thread asks for it (getPageTexture), loading the
// file into the texture cache when it is not there yet. The page keeps its texture until the
// atlas goes, so purging the texture cache never pulls a texture from under a skeleton.
//
// getPageTexture works only on pages read through a TextureCacheAtlasLoader.
#include <string>

#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"

namespace engine {
class Texture2D;
}

namespace engine::skeleton {

class TextureCacheAtlasLoader : public AtlasTextureLoader {
public:
    // The process-wide loader (stateless, so any thread may read with it).
    static TextureCacheAtlasLoader* getShared();

    TextureCacheAtlasLoader() = default;
    // A page whose name is `key` shows `texture` (retained by the page) instead of a cached
    // picture; used to show a texture that is not in the cache. Main thread.
    TextureCacheAtlasLoader(std::string key, Texture2D* texture);
    ~TextureCacheAtlasLoader() override;

    // A missing file leaves the page without a texture (the atlas logs it).
    AtlasTexture load(const AtlasPage& page, const std::string& path) override;
    void unload(const AtlasPage& page) override;

    // Main thread. The page's texture (retained by the page from the first call on), given the
    // page's filter and wrap when first taken; null when the page has none or its picture cannot
    // be loaded (logged once).
    static Texture2D* getPageTexture(const AtlasPage& page);

private:
    std::string _lentKey;
    RefPtr<Texture2D> _lentTexture;
};

}  // namespace engine::skeleton
