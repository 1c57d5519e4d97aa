/*
 * Moves PNG images between a TStream and RGBA memory through libpng. Reading takes two calls:
 * ReadPngDatastream copies the chunks and totals the IDAT bytes, then DecodePng weighs that total
 * against the size the header claims before it allocates pixels. Writing is one call, EncodePng.
 * In both directions the callbacks reach their source or sink through libpng's io pointer. An
 * error jumps back to the setjmp in DecodeInto or EncodeFrom, and the caller of those two owns
 * whatever needs destroying.
 */
#include "platform/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/image.h"
#include "platform/stream.h"

namespace platform {

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// zlib cannot expand data by more than about 1032 to 1.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;

// The casts come before the shifts, so a first byte of 128 or more cannot shift into an int's sign
// bit. Bytes 0, 0, 1, 2 give 258.
uint32_t BigEndian32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Appends n bytes from the stream; false when it ends first.
bool CopyBytes(TStream& s, std::vector<uint8_t>& out, uint64_t n) {
    // A chunk may claim up to 2 GB, so the buffer runs at most one block ahead of the data that
    // arrived. For n = 150000 the parts are 65536, 65536 and 18928.
    constexpr uint64_t BLOCK = 65536;
    while (n > 0) {
        size_t part = static_cast<size_t>(std::min(n, BLOCK));
        size_t at = out.size();
        out.resize(at + part);
        size_t got = 0;
        try {
            got = ReadFully(s, out.data() + at, part);
        } catch (const StreamReadError&) {
            return false;
        }
        // After a short read, out keeps its enlarged size with zeros past the bytes that came, so
        // its contents mean nothing once this returns false.
        if (got < part) return false;
        n -= part;
    }
    return true;
}

// The read position in the copied datastream. It lives in DecodePng's frame, which a libpng error
// does not unwind.
struct MemoryReader {
    const std::vector<uint8_t>* data;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all n bytes are there.
    if (r->pos + n > r->data->size()) png_error(png, "truncated");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}

// libpng reports errors by calling this, which must not return.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Carries a failed write out of the catch block and on to EncodePng, which checks it again at the
// end.
struct StreamWriter {
    TStream* stream;
    bool failed;
};

// png_error jumps away, so it is called only once the handler has ended and
// the stream's exception is gone.
void WriteToStream(png_structp png, png_bytep data, png_size_t n) {
    auto* w = static_cast<StreamWriter*>(png_get_io_ptr(png));
    try {
        WriteFully(*w->stream, data, n);
    } catch (...) {
        w->failed = true;
    }
    if (w->failed) png_error(png, "write failed");
}

// Nothing is buffered here. With a null flush handler libpng could fall back to its own, which
// takes the io pointer for a FILE.
void FlushStream(png_structp) {}

// Kept apart so that no C++ object lives in the frame that setjmp guards.
bool DecodeInto(png_structp png, png_infop info, MemoryReader* reader, size_t idatBytes, int64_t maxPixels,
                DecodedPng& out) {
    // Returns 0 when first called; any later libpng error in this function comes back here with 1
    // and ends the decode.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, ReadFromMemory);
    png_set_user_limits(png, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE) return false;
    // The pixels' memory, whatever the bit depth: a 1-bit image passes the
    // ratio below with 32 times the pixels of an RGBA one.
    if (static_cast<int64_t>(w) * h > maxPixels) return false;
    // Refuse sizes that the compressed data cannot really hold.
    uint64_t rawBytes = static_cast<uint64_t>(h) * (png_get_rowbytes(png, info) + 1);
    // Each row carries one filter byte, hence the + 1 above. An 8-bit RGBA image of 1000 x 1000
    // needs 1000 * 4001 = 4001000 bytes, so fewer than 3873 IDAT bytes are refused. The 4096
    // leaves room for tiny images.
    if (rawBytes > MAX_INFLATE_RATIO * idatBytes + 4096) return false;

    // Taken from the file's own colour type, because after the conversions below every image has
    // four channels.
    out.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only to rows that have no alpha channel after the other
    // conversions.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below are laid out w * 4 bytes apart; a longer row from libpng would run into the
    // next one and, at the end, past the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) return false;

    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    out.rows.resize(h);
    // These pointers go straight into rgba, so it must not be resized while they are in use.
    for (png_uint_32 y = 0; y < h; ++y) out.rows[y] = out.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, out.rows.data());
    // Reads the chunks after the pixels, so a libpng error there also fails the decode.
    png_read_end(png, nullptr);
    return true;
}

// Split from EncodePng as DecodeInto is from DecodePng. rows comes from the caller and must
// already have height entries.
bool EncodeFrom(png_structp png, png_infop info, StreamWriter* writer, const uint8_t* rgba, int width,
                int height, int compression, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, writer, WriteToStream, FlushStream);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng asks for mutable row pointers but only reads through them when writing.
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. For an IHDR of length
// 13 this copies 8 bytes, then 17. It stops right after IEND, leaving the stream at whatever
// follows the image. CRCs are copied, not checked here.
bool ReadPngDatastream(TStream& s, std::vector<uint8_t>& png, size_t& idatBytes) {
    png.clear();
    idatBytes = 0;
    if (!CopyBytes(s, png, 8) || std::memcmp(png.data(), PNG_SIGNATURE, 8) != 0) return false;
    for (;;) {
        // Kept as an offset, since CopyBytes may move the buffer when it grows.
        size_t header = png.size();
        if (!CopyBytes(s, png, 8)) return false;
        uint32_t length = BigEndian32(png.data() + header);
        if (length > 0x7FFFFFFFu) return false;
        bool isIdat = std::memcmp(png.data() + header + 4, "IDAT", 4) == 0;
        bool isIend = std::memcmp(png.data() + header + 4, "IEND", 4) == 0;
        if (!CopyBytes(s, png, uint64_t(length) + 4)) return false;  // data and CRC
        // An image may spread its data over several IDAT chunks; DecodePng needs their sum.
        if (isIdat) idatBytes += length;
        if (isIend) return true;
    }
}

bool DecodePng(const std::vector<uint8_t>& png, size_t idatBytes, int64_t maxPixels, DecodedPng& out) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    bool ok = false;
    if (info) {
        MemoryReader reader{&png, 0};
        ok = DecodeInto(p, info, &reader, idatBytes, maxPixels, out);
    }
    png_destroy_read_struct(&p, info ? &info : nullptr, nullptr);
    // An error midway can leave sizes and half-filled pixels in out, so a failed decode hands back
    // an empty one.
    if (!ok) out = DecodedPng{};
    return ok;
}

bool EncodePng(const uint8_t* rgba, int width, int height, int compression, TStream& stream) {
    if (width <= 0 || height <= 0) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    bool ok = false;
    if (info) {
        StreamWriter writer{&stream, false};
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        // libpng compression levels run from 0 (stored) to 9 (smallest), so 12 becomes 9.
        ok = EncodeFrom(p, info, &writer, rgba, width, height, std::clamp(compression, 0, 9), rows) &&
             !writer.failed;
    }
    png_destroy_write_struct(&p, info ? &info : nullptr);
    return ok;
}

}  // namespace platform
