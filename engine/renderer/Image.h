#pragma once
// A decoded picture in memory: always RGBA8, rows top to bottom, four bytes a pixel, rows packed.
// Decodes PNG (libpng) and JPEG (libjpeg-turbo); writes PNG and JPEG.
//
// Premultiplied alpha: decoding multiplies the colour by alpha unless the process-wide switch
// is off. The switch is a lock: setPNGPremultipliedAlphaEnabled(false) takes it (a second
// switch-off, from any other thread, waits until the first is switched back on) and
// setPNGPremultipliedAlphaEnabled(true) releases it. Callers put one synchronous load between
// the two calls. The texture cache's loader thread does not read the switch: asynchronous loads
// always premultiply.
//
// An Image is not tied to a thread: the texture cache decodes on its loader thread and hands
// the image to the main thread. The switch functions are thread-safe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG, RAW_DATA };

    Image() = default;

    // Reads a file (resolved through FileUtils) and decodes it, premultiplying as the switch says.
    bool initWithImageFile(const std::string& path);
    // Decodes PNG or JPEG bytes (told apart by their signature), premultiplying as the switch says.
    bool initWithImageData(const uint8_t* data, size_t length);
    // The same with the premultiplication decided by the caller instead of the switch.
    bool initWithImageData(const uint8_t* data, size_t length, bool premultiply);
    // Copies width x height RGBA8 pixels, rows top to bottom.
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultipliedAlpha);

    const uint8_t* getData() const { return _data.data(); }
    uint8_t* getData() { return _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    // Whether the source had an alpha channel (or transparency); JPEG never has.
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // Writes the image; the format follows the extension (".png", ".jpg", ".jpeg", any case).
    // toRGB drops the alpha channel of a PNG; JPEG is always RGB. False when the path has another
    // extension or the file cannot be written.
    bool saveToFile(const std::string& path, bool toRGB = true) const;
    // Encoded bytes; empty on failure.
    std::vector<uint8_t> encodePNG(bool toRGB) const;
    std::vector<uint8_t> encodeJPEG(int quality = 90) const;

    // Turns the rows upside down (read-backs from GL come bottom row first).
    void flipVertical();
    // Multiplies colour by alpha, rounding to nearest; nothing when already premultiplied.
    void premultiplyAlpha();

    // RGBA of one pixel, (0, 0) being the top-left one; no bounds check beyond an assert.
    const uint8_t* pixelAt(int x, int y) const { return _data.data() + (static_cast<size_t>(y) * _width + x) * 4; }

    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    static bool isPNGPremultipliedAlphaEnabled();

private:
    bool decodePNG(const uint8_t* data, size_t length, bool premultiply);
    bool decodeJPEG(const uint8_t* data, size_t length);

    std::vector<uint8_t> _data;
    int _width = 0;
    int _height = 0;
    Format _fileType = Format::UNKNOWN;
    bool _hasAlpha = false;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

// Multiplies RGBA8 pixels' colour by their alpha in place, rounding to nearest.
void premultiplyPixels(uint8_t* rgba, size_t pixelCount);

}  // namespace engine
