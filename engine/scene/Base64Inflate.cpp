#include "engine/scene/Base64Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace engine::codec {

bool looksCompressed(const uint8_t* data, size_t length) {
    if (length < 2) return false;
    if (data[0] == 0x1F && data[1] == 0x8B) return true;  // gzip
    // zlib: deflate method, a window of at most 32 KiB, and a header check that divides by 31.
    return (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

bool inflate(const uint8_t* data, size_t length, size_t maxOutput, std::vector<uint8_t>& out) {
    out.clear();
    if (!data || length == 0) return false;
    z_stream stream{};
    // 15 + 32: the largest window, with automatic detection of a zlib or gzip header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(length, UINT32_MAX));
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        size_t produced = sizeof(chunk) - stream.avail_out;
        if (out.size() + produced > maxOutput) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_BUF_ERROR;  // truncated: no more input and no end of stream
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine::codec
