/*
 * Decodes PNG and JPEG bytes into tightly packed 8-bit RGBA rows, encodes such pixels back, and
 * offers raw copies, a vertical flip and premultiplication. Files are read whole, then the leading
 * bytes choose the decoder, whatever the extension; saving goes by extension instead. Decoders
 * fill a local buffer and move it into the object on success, so a failed decode leaves the
 * previous pixels in place. Unless the caller says otherwise, premultiplying follows a
 * process-wide switch that a thread takes by switching it off and gives back by switching it on.
 */
#include "engine/renderer/Image.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Pictures larger than this are refused rather than allocated (a damaged header can claim
// gigabytes); it is also beyond any GL ES 2 texture size.
constexpr uint32_t kMaxImageSide = 16384;

// ---- premultiply switch: a binary lock that one call takes and the paired call releases.
struct PremultiplySwitch {
    std::mutex mutex;
    std::condition_variable released;
    bool off = false;
    std::thread::id holder;
};

PremultiplySwitch& premultiplySwitch() {
    static PremultiplySwitch s;
    return s;
}

// ---- JPEG through libjpeg's setjmp error protocol. The functions that call setjmp keep all their
// state in objects owned by their callers, so nothing local needs to survive the longjmp.
struct JpegErrorManager {
    // Must stay the first member: jpegErrorExit casts libjpeg's pointer to pub back to the whole
    // struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // libjpeg requires that this handler does not return. The jump abandons the library's frames
    // and lands in the setjmp of the running inner function, so the message is formatted
    // beforehand, while cinfo is still intact.
    std::longjmp(err->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}  // warnings are not worth the log

struct JpegDecodeState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    std::vector<uint8_t>* out = nullptr;
    int width = 0;
    int height = 0;
    bool unsupported = false;
};

bool jpegDecodeInner(JpegDecodeState* s, const uint8_t* data, size_t length) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = jpegErrorExit;
    s->err.pub.output_message = jpegOutputMessage;
    s->err.message[0] = '\0';
    // Armed before the first library call that can fail. An error arrives here as a nonzero
    // return, and the destroy call frees what the library had allocated so far.
    if (setjmp(s->err.jump)) {
        jpeg_destroy_decompress(&s->cinfo);
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(&s->cinfo, TRUE);
    // libjpeg has no conversion from CMYK or YCCK to RGBA, so these are turned away after the
    // header, before any pixel memory is requested.
    if (s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK ||
        s->cinfo.image_width > kMaxImageSide || s->cinfo.image_height > kMaxImageSide) {
        s->unsupported = true;
        jpeg_destroy_decompress(&s->cinfo);
        return false;
    }
    s->cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&s->cinfo);
    // The output size is valid once decompression has started. A 100 x 50 picture gets 20000
    // bytes, and its row 3 begins at byte 1200.
    s->width = static_cast<int>(s->cinfo.output_width);
    s->height = static_cast<int>(s->cinfo.output_height);
    s->out->resize(static_cast<size_t>(s->width) * s->height * 4);
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW row = s->out->data() + static_cast<size_t>(s->cinfo.output_scanline) * s->width * 4;
        jpeg_read_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s->cinfo);
    jpeg_destroy_decompress(&s->cinfo);
    return true;
}

struct JpegEncodeState {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool jpegEncodeInner(JpegEncodeState* s, const uint8_t* rgba, int width, int height, int quality) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = jpegErrorExit;
    s->err.pub.output_message = jpegOutputMessage;
    s->err.message[0] = '\0';
    if (setjmp(s->err.jump)) {
        jpeg_destroy_compress(&s->cinfo);
        return false;
    }
    jpeg_create_compress(&s->cinfo);
    // With buffer null and size 0 the library allocates the memory itself; both fields hold the
    // final result only after jpeg_finish_compress.
    jpeg_mem_dest(&s->cinfo, &s->buffer, &s->size);
    s->cinfo.image_width = static_cast<JDIMENSION>(width);
    s->cinfo.image_height = static_cast<JDIMENSION>(height);
    s->cinfo.input_components = 4;
    s->cinfo.in_color_space = JCS_EXT_RGBA;  // the alpha byte is skipped
    // The defaults depend on in_color_space, so that is set first; the quality rescales tables the
    // defaults put in place, so it comes after.
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgba) + static_cast<size_t>(s->cinfo.next_scanline) * width * 4;
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    jpeg_destroy_compress(&s->cinfo);
    return true;
}

std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/file" gives "", while "pics/Shot.PNG"
    // gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

void premultiplyPixels(uint8_t* rgba, size_t pixelCount) {
    // Adding 127 rounds to the nearest value: colour 201 at alpha 128 gives (25728 + 127) / 255 =
    // 101. Alpha 255 would leave the colour as it is, and alpha 0 turns it to 0, which cannot be
    // undone.
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        rgba[0] = static_cast<uint8_t>((rgba[0] * a + 127) / 255);
        rgba[1] = static_cast<uint8_t>((rgba[1] * a + 127) / 255);
        rgba[2] = static_cast<uint8_t>((rgba[2] * a + 127) / 255);
    }
}

// ---------------------------------------------------------------- premultiply switch

void Image::setPNGPremultipliedAlphaEnabled(bool enabled) {
    PremultiplySwitch& s = premultiplySwitch();
    std::unique_lock lock(s.mutex);
    if (!enabled) {
        if (s.off && s.holder == std::this_thread::get_id()) {
            // Waiting here would wait for ourselves forever.
            logMessage(LogPriority::Error, "engine",
                       "Image::setPNGPremultipliedAlphaEnabled: switched off twice without switching on");
            return;
        }
        // Sleeps until the switch is on again. The wait drops the mutex meanwhile and rechecks the
        // condition on waking, so a spurious wake-up does not take the switch.
        s.released.wait(lock, [&] { return !s.off; });
        s.off = true;
        s.holder = std::this_thread::get_id();
    } else {
        if (!s.off) return;
        s.off = false;
        s.holder = std::thread::id();
        // Unlocked first so the woken thread can have the mutex at once. One wake-up is enough, as
        // a single waiter can take the switch.
        lock.unlock();
        s.released.notify_one();
    }
}

bool Image::isPNGPremultipliedAlphaEnabled() {
    PremultiplySwitch& s = premultiplySwitch();
    std::lock_guard lock(s.mutex);
    return !s.off;
}

// ---------------------------------------------------------------- decoding

bool Image::initWithImageFile(const std::string& path) {
    std::unique_ptr<uint8_t[]> bytes;
    const int64_t size = FileUtils::getInstance()->readFile(path, [&bytes](size_t capacity) {
        bytes.reset(new (std::nothrow) uint8_t[capacity]);  // not zero-filled: the read fills it
        return bytes.get();
    });
    if (size <= 0) {
        ENGINE_LOG("cannot read image file \"%s\"", path.c_str());
        return false;
    }
    // Recorded before decoding, so the path is set even if the decoding then fails.
    _filePath = path;
    if (!initWithImageData(bytes.get(), static_cast<size_t>(size))) {
        ENGINE_LOG("cannot decode image file \"%s\"", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t length) {
    return initWithImageData(data, length, isPNGPremultipliedAlphaEnabled());
}

bool Image::initWithImageData(const uint8_t* data, size_t length, bool premultiply) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Eight bytes cover the longer of the two signatures, so neither check below reads past the
    // end.
    if (!data || length < 8) return false;
    if (std::memcmp(data, kPngSignature, 8) == 0) return decodePNG(data, length, premultiply);
    if (data[0] == 0xff && data[1] == 0xd8) {
        if (!decodeJPEG(data, length)) return false;
        _hasPremultipliedAlpha = premultiply;  // opaque: the same bytes either way
        return true;
    }
    return false;
}

bool Image::decodePNG(const uint8_t* data, size_t length, bool premultiply) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        ENGINE_LOG("PNG: %s", image.message);
        return false;
    }
    // At the limit an RGBA picture takes 16384 * 16384 * 4 = 1073741824 bytes, which still fits a
    // 32-bit size_t.
    if (image.width > kMaxImageSide || image.height > kMaxImageSide) {
        ENGINE_LOG("PNG: %u x %u is too large", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // Read before format is overwritten: until then it describes the file, afterwards the wanted
    // output. libpng converts palette, grey and 16-bit files to 8-bit RGBA on that request.
    bool sourceAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ENGINE_LOG("PNG: %s", image.message);
        png_image_free(&image);
        return false;
    }
    _data = std::move(pixels);
    _width = static_cast<int>(image.width);
    _height = static_cast<int>(image.height);
    _fileType = Format::PNG;
    _hasAlpha = sourceAlpha;
    // The fresh pixels are not premultiplied. Without this reset, a flag left by an earlier
    // picture would make premultiplyAlpha return at once.
    _hasPremultipliedAlpha = false;
    if (premultiply) premultiplyAlpha();
    return true;
}

bool Image::decodeJPEG(const uint8_t* data, size_t length) {
    std::vector<uint8_t> pixels;
    auto state = std::make_unique<JpegDecodeState>();
    state->out = &pixels;
    if (!jpegDecodeInner(state.get(), data, length)) {
        ENGINE_LOG("JPEG: %s", state->unsupported ? "unsupported colour space or size" : state->err.message);
        return false;
    }
    _data = std::move(pixels);
    _width = state->width;
    _height = state->height;
    _fileType = Format::JPG;
    // The decoder fills the alpha bytes with 255. The premultiplied flag is left to
    // initWithImageData, which sets it after this returns.
    _hasAlpha = false;
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultipliedAlpha) {
    if (!rgba || width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxImageSide ||
        static_cast<uint32_t>(height) > kMaxImageSide)
        return false;
    // The pixels are copied, so the caller keeps its buffer, which must hold width * height * 4
    // bytes in rows without padding.
    _data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    _width = width;
    _height = height;
    _fileType = Format::RAW_DATA;
    _hasAlpha = true;
    _hasPremultipliedAlpha = premultipliedAlpha;
    return true;
}

// ---------------------------------------------------------------- pixel operations

void Image::flipVertical() {
    size_t stride = static_cast<size_t>(_width) * 4;
    std::vector<uint8_t> row(stride);
    // With height 5, rows 0 and 4, then 1 and 3 are swapped and row 2 stays; heights 0 and 1 swap
    // nothing.
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = _data.data() + top * stride;
        uint8_t* b = _data.data() + bottom * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void Image::premultiplyAlpha() {
    // Multiplying twice would darken the colours again, so the flag turns a repeated call into a
    // no-op.
    if (_hasPremultipliedAlpha) return;
    premultiplyPixels(_data.data(), _data.size() / 4);
    _hasPremultipliedAlpha = true;
}

// ---------------------------------------------------------------- encoding

std::vector<uint8_t> Image::encodePNG(bool toRGB) const {
    if (_data.empty()) return {};
    std::vector<uint8_t> rgb;
    const uint8_t* source = _data.data();
    if (toRGB) {
        rgb.resize(static_cast<size_t>(_width) * _height * 3);
        for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) std::memcpy(&rgb[i * 3], &_data[i * 4], 3);
        source = rgb.data();
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(_width);
    image.height = static_cast<png_uint_32>(_height);
    image.format = toRGB ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng reports the size needed and stores nothing. The second call takes
    // size as the capacity and replaces it with the bytes written, hence the resize at the end.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr)) {
        ENGINE_LOG("PNG: %s", image.message);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
        ENGINE_LOG("PNG: %s", image.message);
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Image::encodeJPEG(int quality) const {
    if (_data.empty()) return {};
    auto state = std::make_unique<JpegEncodeState>();
    bool ok = jpegEncodeInner(state.get(), _data.data(), _width, _height, std::clamp(quality, 1, 100));
    std::vector<uint8_t> out;
    if (ok) out.assign(state->buffer, state->buffer + state->size);
    else ENGINE_LOG("JPEG: %s", state->err.message);
    // jpeg_mem_dest allocates with malloc, so free is its match; on success the bytes are already
    // copied into out.
    std::free(state->buffer);
    return out;
}

bool Image::saveToFile(const std::string& path, bool toRGB) const {
    std::string ext = lowerExtension(path);
    std::vector<uint8_t> bytes;
    if (ext == ".png") {
        bytes = encodePNG(toRGB);
    } else if (ext == ".jpg" || ext == ".jpeg") {
        // toRGB plays no part here: JPEG has no alpha, and the encoder skips that byte.
        bytes = encodeJPEG();
    } else {
        ENGINE_LOG("unsupported image format for \"%s\"", path.c_str());
        return false;
    }
    // Both encoders return an empty vector on failure and for a picture without pixels, so no
    // empty file is written.
    if (bytes.empty()) return false;
    if (!FileUtils::getInstance()->writeDataToFile(bytes, path)) {
        ENGINE_LOG("cannot write \"%s\"", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
