/*
 * Renders a node off screen or adopts a picture file, keeps the result as the single last
 * screenshot, and writes it to disk on request. Captures and render textures go through keepImage,
 * which drops the previous screenshot before storing the new one; a file is remembered only by its
 * path. The two function-local statics hold that state, and the getters and saves look at the
 * image first and the file second. The album save builds a free file name, delegates the writing
 * to the path-based save and reports to the Java side only on success.
 */
#include "bridge/ui/QXScreenCapture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>


#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Ref.h"
#include "engine/base/Transform.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParallaxNode.h"
#include "engine/scene/RenderTexture.h"
#include "toolkit/QXCaptureFlags.h"
#include "toolkit/QXGraphics.h"

using namespace engine;

namespace {

// At most one of the two is set.
RefPtr<Image>& lastImage() {
    static RefPtr<Image> image;
    return image;
}

std::string& lastFile() {
    static std::string file;
    return file;
}

// The node's placement, put back after the capture.
struct SavedPlacement {
    // Restoring in the destructor also covers the early return when no render target can be made,
    // so the node never stays moved or rescaled.
    explicit SavedPlacement(Node* n)
        : node(n), scaleX(n->getScaleX()), scaleY(n->getScaleY()), position(n->getPosition()),
          anchor(n->getAnchorPoint()) {}
    ~SavedPlacement() {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    }
    SavedPlacement(const SavedPlacement&) = delete;
    SavedPlacement& operator=(const SavedPlacement&) = delete;
    Node* node;
    float scaleX, scaleY;
    Vec2 position, anchor;
};

// The capture flags and the parallax offset for the length of one render.
struct CaptureFlagsScope {
    CaptureFlagsScope(bool deviceResolution, const Vec2& offset) {
        QXCaptureFlags::s_isCaptureScreen = true;
        QXCaptureFlags::s_isCaptureScreenFrameSize = deviceResolution;
        QXCaptureFlags::s_isCaptureScreenOffset = offset;
        ParallaxNode::setVisitPositionOffset(-offset);
    }
    // The destructor writes fixed values instead of the earlier ones, so two of these scopes must
    // not be nested: the inner one would end the outer one's capture state.
    ~CaptureFlagsScope() {
        QXCaptureFlags::s_isCaptureScreen = false;
        ParallaxNode::setVisitPositionOffset(Vec2::ZERO);
    }
    CaptureFlagsScope(const CaptureFlagsScope&) = delete;
    CaptureFlagsScope& operator=(const CaptureFlagsScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- keeping

Texture2D* QXScreenCapture::keepImage(Image* image) {
    // Clearing first frees the shared texture key for the new image and empties the file name,
    // which keeps the image and the file from both being set.
    releaseLastScreenShot();
    lastImage().reset(image);
    return TextureCache::getInstance()->addImage(image, kTextureKey);
}

void QXScreenCapture::releaseLastScreenShot() {
    TextureCache* cache = TextureCache::getInstance();
    lastImage().reset();
    cache->removeTextureForKey(kTextureKey);
    if (!lastFile().empty()) {
        // The kept name is the caller's path, so it is resolved to the full path that serves as
        // the cache key here and in getLastScreenShotTexture.
        cache->removeTextureForKey(FileUtils::getInstance()->fullPathForFilename(lastFile()));
        lastFile().clear();
    }
}

Texture2D* QXScreenCapture::getLastScreenShotTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (lastImage()) return cache->getTextureForKey(kTextureKey);
    if (!lastFile().empty()) return cache->getTextureForKey(FileUtils::getInstance()->fullPathForFilename(lastFile()));
    return nullptr;
}

Image* QXScreenCapture::getLastScreenShotImage() { return lastImage().get(); }

const std::string& QXScreenCapture::getLastScreenShotFile() { return lastFile(); }

Texture2D* QXScreenCapture::captureScreenFromFile(const char* path) {
    // Runs before the path is checked, so a null, empty or unloadable path still forgets the
    // previous screenshot.
    releaseLastScreenShot();
    if (!path || !*path) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture) lastFile() = path;
    return texture;
}

Texture2D* QXScreenCapture::captureScreenFromRender(RenderTexture* renderTexture) {
    if (!renderTexture) return nullptr;
    Image* image = renderTexture->newImage();
    if (!image) return nullptr;
    Texture2D* texture = keepImage(image);
    // Drops the reference that newImage handed over; the kept RefPtr holds its own from here on.
    image->release();
    return texture;
}

// ---------------------------------------------------------------- capture

Texture2D* QXScreenCapture::captureScreen(Node* node, bool deviceResolution) {
    return captureScreen(node, Rect(), deviceResolution);
}

Texture2D* QXScreenCapture::captureScreen(Node* node, const Rect& area, bool deviceResolution) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (!node || !renderer) {
        qxBridgeLog(__func__, node ? "nothing renders" : "no node");
        return nullptr;
    }
    Rect rect = area;
    // Only the width is tested: a rectangle of width 0 is replaced whole, its origin and height
    // included.
    if (rect.size.width == 0) rect = Rect(director->getVisibleOrigin(), director->getVisibleSize());

    RefPtr<RenderTexture> target;
    Image* image = nullptr;
    {
        SavedPlacement saved(node);
        node->setAnchorPoint(Vec2::ZERO);
        if (deviceResolution) {
            const GLView* view = director->getOpenGLView();
            // Size, node scale and offset all take the same factors, so the picture shows the same
            // area with more or fewer pixels. With both factors 1.5, a 200 x 100 rectangle at (10,
            // 20) gives a 300 x 150 target and puts the node at (-15, -30).
            const float sx = view->getScaleX(), sy = view->getScaleY();
            rect.size.width *= sx;
            rect.size.height *= sy;
            node->setScaleX(saved.scaleX * sx);
            node->setScaleY(saved.scaleY * sy);
            node->setPosition(-rect.origin.x * sx, -rect.origin.y * sy);
        } else {
            node->setPosition(-rect.origin.x, -rect.origin.y);
        }
        // The casts cut off fractions: a width of 100.5 gives a target 100 pixels wide.
        target.reset(RenderTexture::create(static_cast<int>(rect.size.width), static_cast<int>(rect.size.height),
                                           RenderTexture::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES));
        if (!target) {
            qxBridgeLog(__func__, "cannot make the render target");
            return nullptr;
        }
        // Must follow the setPosition calls above, because the offset handed on is the node's
        // temporary position, already scaled for device resolution.
        CaptureFlagsScope flags(deviceResolution, node->getPosition());
        target->beginWithClear(0, 0, 0, 0);
        node->visit(renderer, Mat4::IDENTITY, kFlagTransformDirty);
        target->end();
        // The drawing has to be carried out before newImage reads the target, and inside this
        // block, while the flags and the temporary placement still hold.
        renderer->render();
        image = target->newImage();
    }
    if (!image) {
        qxBridgeLog(__func__, "cannot read the render target");
        return nullptr;
    }
    // Reached only with an image in hand, so a failed capture leaves the previous screenshot in
    // place.
    Texture2D* texture = keepImage(image);
    image->release();
    return texture;
}

// ---------------------------------------------------------------- saving

bool QXScreenCapture::saveLastScreenShot(const char* path, bool toRGB, bool unblend) {
    if (!path || !*path) return false;
    if (Image* kept = lastImage().get()) {
        if (!unblend) return kept->saveToFile(path, toRGB);
        // The kept image stays premultiplied: a second save must see the same colours.
        Image copy;
        if (!copy.initWithRawData(kept->getData(), kept->getWidth(), kept->getHeight(), true)) return false;
        QXGraphics::unblendAlpha(&copy);
        return copy.saveToFile(path, toRGB);
    }
    // From here on a picture file is the source, and unblend has no effect on it.
    const std::string& file = lastFile();
    if (file.empty()) return false;
    if (toRGB && QXUtilsHelpers::endWith(file, ".png")) {
        const std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(file);
        Image picture;  // straight colours: nothing of the file's look is lost
        return !bytes.empty() && picture.initWithImageData(bytes.data(), bytes.size(), false) &&
               picture.saveToFile(path, true);
    }
    return QXUtilsHelpers::copyFile(FileUtils::getInstance()->fullPathForFilename(file), path);
}

std::string QXScreenCapture::saveLastScreenShot(bool jpg, bool unblend) {
    const std::string folder = QXJavaRequests::getTemporaryFolderPath();
    if (folder.empty()) {
        qxBridgeLog(__func__, "no temporary folder");
        return "";
    }
    // The name is joined without a separator, so the folder must already end in one. The name is
    // fixed, so a later save of the same type replaces the earlier file.
    const std::string path = folder + "screenshot" + (jpg ? ".jpg" : ".png");
    // The jpg flag also serves as toRGB: the JPEG is written without alpha, the PNG with it.
    return saveLastScreenShot(path.c_str(), jpg, unblend) ? path : "";
}

std::string QXScreenCapture::saveLastScreenShotToSystemAlbum(const char* folder, bool jpg, bool unblend) {
    std::string base = QXJavaBridge::callaction_retstr(QX_ACTION_ALBUM_FOLDER, folder ? folder : "");
    if (!QXUtilsHelpers::endWith(base, "/")) base += '/';
    // Removing the slashes makes the folder name a plain prefix of the file name, so "a/b" becomes
    // "ab" and adds no subfolder. A null folder leaves the name starting with the time.
    if (folder) base += QXUtilsHelpers::replaceAll(folder, "/", "");
    base += QXUtilsHelpers::getSystemYMDHMS();
    const char* extension = jpg ? ".jpg" : ".png";
    // Two saves within one second must not overwrite each other.
    std::string path = base + extension;
    for (int n = 1; QXUtilsHelpers::fileExists(path); ++n) path = base + "_" + std::to_string(n) + extension;
    if (!saveLastScreenShot(path.c_str(), jpg, unblend)) {
        qxBridgeLog(__func__, "cannot save " + path);
        return "";
    }
    // The Java side hears of the picture only after the file exists.
    QXJavaBridge::callaction_void(QX_ACTION_PICTURE_SAVED, path.c_str());
    QXJavaBridge::callaction_void(QX_ACTION_ALBUM_REFRESH, "");
    return path;
}
