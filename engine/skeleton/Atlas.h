#pragma once
// The text texture atlas that goes with a skeleton: pages (one picture each) and the named
// regions packed on them. Reading is thread-safe (no globals; the page pictures are obtained
// through the caller's AtlasTextureLoader), and an Atlas is immutable once built.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::skeleton {

enum class AtlasFormat { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class AtlasFilter {
    Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest, MipMapNearestLinear, MipMapLinearLinear
};
enum class AtlasWrap { ClampToEdge, Repeat };

struct AtlasPage {
    std::string name;  // the picture's file name as the atlas gives it
    AtlasFormat format = AtlasFormat::RGBA8888;
    AtlasFilter minFilter = AtlasFilter::Nearest;
    AtlasFilter magFilter = AtlasFilter::Nearest;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge;
    AtlasWrap vWrap = AtlasWrap::ClampToEdge;
    // Pixel size the regions' coordinates refer to: the page's "size" line, else the picture's.
    int width = 0;
    int height = 0;
    // What the texture loader returned: an opaque handle (null when the picture was not found)
    // and the picture's own pixel size.
    void* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

struct AtlasRegion {
    std::string name;
    const AtlasPage* page = nullptr;
    // Packed rectangle on the page, in pixels from the top-left. width and height are the
    // image's own (unrotated) size; a rotated image covers height x width pixels on the page.
    int x = 0, y = 0, width = 0, height = 0;
    // Texture coordinates of the packed rectangle's corners (v grows downwards).
    float u = 0, v = 0, u2 = 0, v2 = 0;
    // Whitespace stripped by the packer: the image's original size, and where the packed part
    // sits in it (from the bottom-left). Negative values are kept: they mirror the image.
    float offsetX = 0, offsetY = 0;
    float originalWidth = 0, originalHeight = 0;
    int index = -1;
    // Stored turned 90 degrees counter-clockwise on the page.
    bool rotate = false;
    int degrees = 0;
    std::vector<int> splits;  // nine-patch data, kept as read
    std::vector<int> pads;

    // Page texture coordinates of a point of the image given in its own normalised coordinates
    // (s to the right, t downwards, both 0..1), undoing the rotation.
    void imageToPage(float s, float t, float& outU, float& outV) const {
        if (rotate) {
            outU = u + t * (u2 - u);
            outV = v + (1 - s) * (v2 - v);
        } else {
            outU = u + s * (u2 - u);
            outV = v + t * (v2 - v);
        }
    }
    // Pixel size of the packed rectangle on the page.
    int packedWidth() const { return rotate ? height : width; }
    int packedHeight() const { return rotate ? width : height; }
};

// Finds page pictures for an atlas. The skeleton node gives one that looks the picture up in the
// engine's texture cache; tests give stubs. It must outlive every atlas read with it.
struct AtlasTexture {
    void* handle = nullptr;
    int width = 0;
    int height = 0;
};

class AtlasTextureLoader {
public:
    virtual ~AtlasTextureLoader() = default;
    // path: the atlas's folder joined with the page name. A null handle leaves the page without
    // a texture (logged); reading goes on.
    virtual AtlasTexture load(const AtlasPage& page, const std::string& path) = 0;
    // Called from the atlas's destructor for every page that got a texture.
    virtual void unload(const AtlasPage& page) {}
};

class Atlas {
public:
    // Reads the atlas file through FileUtils; page pictures are looked for beside it. Null, with
    // a log line, when the file is missing or malformed. loader may be null (no textures).
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, AtlasTextureLoader* loader);
    // Reads atlas text; dir is the folder page names are relative to ("" for none). Null, with a
    // log line, when the text is malformed.
    static std::unique_ptr<Atlas> createFromText(std::string_view text, const std::string& dir,
                                                 AtlasTextureLoader* loader);

    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    int getPageCount() const { return static_cast<int>(_pages.size()); }
    const AtlasPage& getPage(int index) const { return *_pages[static_cast<size_t>(index)]; }
    int getRegionCount() const { return static_cast<int>(_regions.size()); }
    const AtlasRegion& getRegion(int index) const { return *_regions[static_cast<size_t>(index)]; }
    // The first region of that name, null when none.
    const AtlasRegion* findRegion(std::string_view name) const;

private:
    Atlas() = default;
    class Reader;
    static std::unique_ptr<Atlas> read(std::string_view text, const std::string& dir, AtlasTextureLoader* loader,
                                       const std::string& source);

    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<std::unique_ptr<AtlasRegion>> _regions;
    AtlasTextureLoader* _loader = nullptr;
};

}  // namespace engine::skeleton
