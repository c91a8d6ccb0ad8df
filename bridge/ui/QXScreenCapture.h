#pragma once
// Pictures of the game's own scene graph, and the one last screenshot the app keeps: either an
// image rendered by a capture or a picture file adopted by captureScreenFromFile. QXUtils offers
// every member under its own name (QXUtils::captureScreen, QXUtils::saveLastScreenShot, ...).
//
//     QXUtils::captureScreen(scene, false);                 // the visible area, kept
//     QXUtils::saveLastScreenShotToSystemAlbum("PawMend", true, false);
//
// A capture draws the node alone into a render texture (anchor (0, 0) at minus the rectangle's
// origin, without its parents' transforms), then puts the node's position, anchor and scales
// back. While it renders, QXCaptureFlags tell clipped layers where their scissor boxes are, and
// parallax nodes are shifted by minus the node's position. The captured texture is cached under
// kTextureKey.
//
// Saving never changes the kept image: un-premultiplying works on a copy, so saving twice gives
// the same colours. A save that fails reports failure (and the album save then tells the Java
// side nothing).
//
// Main thread only; the capture renders synchronously inside the caller's frame.
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
class Texture2D;
}  // namespace engine

class QXScreenCapture {
public:
    static constexpr const char* kTextureKey = "_K_QX_SC";

    // Renders the node over the rectangle (width 0: the visible area); with deviceResolution the
    // picture has the view's pixel size. The texture, or null when the render target cannot be
    // made (the last screenshot is then kept).
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& rect, bool deviceResolution);
    static engine::Texture2D* captureScreen(engine::Node* node, bool deviceResolution);
    // Keeps the render texture's picture (upright) as the last screenshot.
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* renderTexture);
    // Keeps the picture file as the last screenshot; its texture (cached under its path), or null
    // when it cannot be loaded (nothing is kept then).
    static engine::Texture2D* captureScreenFromFile(const char* path);
    // Forgets the last screenshot and takes its texture out of the cache.
    static void releaseLastScreenShot();

    // The kept image's texture, the kept file's texture, or null.
    static engine::Texture2D* getLastScreenShotTexture();
    // The kept image (null when a file or nothing is kept).
    static engine::Image* getLastScreenShotImage();
    static const std::string& getLastScreenShotFile();

    // Writes the last screenshot: PNG or JPEG by the path's extension; toRGB drops the alpha
    // channel; unblend writes straight instead of premultiplied colours. A kept PNG file is
    // re-encoded for toRGB and copied byte for byte otherwise. False when nothing is kept or the
    // file cannot be written.
    static bool saveLastScreenShot(const char* path, bool toRGB, bool unblend);
    // The same into the temporary folder (Java query 40) as "screenshot.jpg" or "screenshot.png";
    // the path, or empty on failure.
    static std::string saveLastScreenShot(bool jpg, bool unblend);
    // Saves into the album folder (Java query 5) as the folder name (without "/") followed by the
    // local time ("%Y%m%d%H%M%S", then "_1", "_2", ... while that name is taken) and ".jpg" or
    // ".png", then tells the Java side (actions 17 with the path, and 34). The path, or empty when
    // the save failed (the Java side is then told nothing).
    static std::string saveLastScreenShotToSystemAlbum(const char* folder, bool jpg, bool unblend);

private:
    // Replaces the last screenshot by the image (retained).
    static engine::Texture2D* keepImage(engine::Image* image);
};
