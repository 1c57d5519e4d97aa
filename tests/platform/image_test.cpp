/*
 * Exercises saving and loading of PNG images in memory, in streams and in files. Some helpers
 * encode a small sample and then damage or patch its bytes; others build a PNG chunk by chunk with
 * zlib, so that the header can claim a size while its checksum still holds. The tests compare
 * pixels, null results and how far the stream was read. The mask colour is state shared between
 * loads, so the test that changes it sets it back to black.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <exception>

#include "platform/image.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// A 2 x 1 RGB image without alpha: magenta, then (10, 20, 30).
const std::vector<uint8_t> RGB_PNG = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8,
    0xDD, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xF0, 0x9F,
    0x4B, 0x44, 0x0E, 0x00, 0x0A, 0x61, 0x02, 0x3B, 0xA5, 0xAA, 0xB2, 0xEE, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Mixes opaque, half transparent and fully transparent pixels, so a round trip that lost or
// premultiplied alpha would show up.
ImagePtr Sample() {
    ImagePtr image = CreateImage(3, 2, 0);
    uint32_t colours[6] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000, 0x4000FF00, 0xFF0000FF};
    // The index runs row by row: i = 4 gives x = 1, y = 1, which receives 0x4000FF00.
    for (int i = 0; i < 6; ++i) image->SetPixel(i % 3, i / 3, colours[i]);
    return image;
}

std::vector<uint8_t> Encoded(const TImage& image, int level = 9) {
    MemoryStream s;
    EXPECT_TRUE(SavePNG(image, s, level));
    return s.Data();
}

// Rewrites the IHDR size of a PNG, with a correct checksum.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // Width sits at offset 16 and height at 20, after 8 signature bytes, 4 of length and 4 of
    // type. Both are big-endian: 100000 is stored as 00 01 86 A0.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, which makes 17, and
    // is stored right behind them at 29.
    uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) png.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    };
    put32(static_cast<uint32_t>(data.size()));
    // Remembers where the type begins, since the checksum takes in type and data but not the
    // length written before them.
    const size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(png.size() - at))));
}

// A w x h grey image of one bit per pixel, all black: a few kB of PNG for
// millions of pixels, which decode to four bytes each.
std::vector<uint8_t> OneBitGrey(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    for (uint32_t v : {w, h})
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    // Together with the 8 bytes of width and height this makes the 13 bytes an IHDR holds.
    header.insert(header.end(), {1, 0, 0, 0, 0});  // depth 1, grey, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    // Each row is one filter byte plus its pixels packed eight to a byte, rounded up: w = 10 needs
    // 1 + 2 = 3 bytes, so ten rows take 30. The cast widens the product before it can overflow 32
    // bits.
    const std::vector<uint8_t> rows(static_cast<size_t>(h) * (1 + (w + 7) / 8), 0);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(size);
    // On entry size is the room in the buffer, on return the bytes used; the resize below drops
    // the rest so that it does not end up in the chunk.
    EXPECT_EQ(compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
    packed.resize(size);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// A stream that accepts the first `room` bytes written to it, then none.
class FullStream : public MemoryStream {
public:
    explicit FullStream(size_t room) : room_(room) {}
    size_t Write(const void* buffer, size_t n) override {
        // The inner min keeps the unsigned subtraction from wrapping below zero. With room for 10
        // and 8 bytes held, a write of 5 is cut to 2.
        n = std::min(n, room_ - std::min(room_, Data().size()));
        return n == 0 ? 0 : MemoryStream::Write(buffer, n);
    }

private:
    size_t room_;
};

}  // namespace

TEST(Images, PngRoundTripThroughAFileKeepsEveryPixel) {
    TempDir dir;
    ImagePtr original = Sample();
    ASSERT_TRUE(SavePNG(*original, dir.Path("img.png"), 42));  // level clamped to 9
    ImagePtr loaded = LoadImage(dir.Path("img.png"), 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_EQ(loaded->flags, 0);
    EXPECT_EQ(loaded->pixels, original->pixels);
    EXPECT_EQ(loaded->handle_x, 0.0f);
    EXPECT_EQ(LoadImage(dir.Path("img.png"))->flags, IMAGE_DEFAULT_FLAGS);
}

TEST(Images, SeveralPngsFollowOneAnotherInOneStream) {
    ImagePtr a = Sample();
    ImagePtr b = CreateImage(5, 4, 0);
    b->SetPixel(4, 3, 0xFFABCDEF);
    MemoryStream s;
    ASSERT_TRUE(SavePNG(*a, s, 9));
    // Level 0 beside level 9 shows that finding the end of a PNG does not depend on how well it
    // was compressed.
    ASSERT_TRUE(SavePNG(*b, s, 0));
    // This number stands behind both images as a marker: a loader that read ahead would leave the
    // stream past it, and the last check would fail.
    WriteInt(s, 12345);
    s.Seek(0);
    ImagePtr first = LoadImage(s, 0);
    ImagePtr second = LoadImage(s, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixels, a->pixels);
    EXPECT_EQ(second->GetPixel(4, 3), 0xFFABCDEFu);
    EXPECT_EQ(ReadInt(s), 12345);  // the stream stops right after IEND
}

TEST(Images, MaskColourMakesMatchingPixelsOfOpaqueImagesTransparent) {
    SetMaskColor(255, 0, 255);
    ImagePtr masked = LoadImage(RGB_PNG.data(), RGB_PNG.size(), IMAGE_MASKED);
    ImagePtr plain = LoadImage(RGB_PNG.data(), RGB_PNG.size(), 0);
    SetMaskColor(0, 0, 0);
    ASSERT_TRUE(masked && plain);
    // Only the alpha is cleared; the magenta stays in the colour bytes.
    EXPECT_EQ(masked->GetPixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(masked->GetPixel(1, 0), 0xFF0A141Eu);
    EXPECT_EQ(masked->mask_r, 255);
    EXPECT_EQ(masked->mask_b, 255);
    EXPECT_EQ(plain->GetPixel(0, 0), 0xFFFF00FFu);
    // Images with their own alpha ignore the mask colour.
    SetMaskColor(0x10, 0x20, 0x30);
    // The first sample pixel has exactly the mask colour set above, so it would turn transparent
    // if the mask applied here.
    std::vector<uint8_t> rgba = Encoded(*Sample());
    ImagePtr withAlpha = LoadImage(rgba.data(), rgba.size(), IMAGE_MASKED);
    SetMaskColor(0, 0, 0);
    EXPECT_EQ(withAlpha->GetPixel(0, 0), 0xFF102030u);
}

TEST(DamagedPngs, EveryCutShortCopyLoadsAsNone) {
    std::vector<uint8_t> png = Encoded(*Sample());
    // Starts with no bytes at all and stops one byte short of the whole file, so even a cut in the
    // closing chunk must be noticed.
    for (size_t n = 0; n < png.size(); ++n) {
        EXPECT_FALSE(LoadImage(png.data(), n, -1)) << "cut at " << n;
    }
}

TEST(DamagedPngs, CorruptedDataLoadsAsNone) {
    std::vector<uint8_t> png = Encoded(*Sample());
    std::vector<uint8_t> badSignature = png;
    badSignature[1] = 'X';
    EXPECT_FALSE(LoadImage(badSignature.data(), badSignature.size()));
    std::vector<uint8_t> badData = png;
    // The header chunk ends at offset 33; 4 bytes of length and 4 of type follow, so the data
    // starts at 41 and this is its fifth byte.
    badData[45] ^= 0x5A;  // inside IDAT: its checksum no longer matches
    EXPECT_FALSE(LoadImage(badData.data(), badData.size()));
    std::vector<uint8_t> garbage(200, 0xAB);
    EXPECT_FALSE(LoadImage(garbage.data(), garbage.size()));
}

TEST(DamagedPngs, SizesTheDataCannotHoldAreRefused) {
    std::vector<uint8_t> png = Encoded(*Sample());
    // Covers a product beyond 32 bits (100000 x 100000 is 10,000,000,000), an empty width, a large
    // but representable area and a side at the top of the signed range.
    for (auto [w, h] : {std::pair{100000u, 100000u}, {0u, 5u}, {16000u, 16000u}, {0x7FFFFFFFu, 1u}}) {
        std::vector<uint8_t> huge = WithHeaderSize(png, w, h);
        EXPECT_FALSE(LoadImage(huge.data(), huge.size())) << w << " x " << h;
    }
}

// The pixels are counted from the header, before anything is decoded: a
// 33 kB PNG of 16384 x 16384 one-bit pixels would take 1 GiB as RGBA.
TEST(DamagedPngs, ImagesOfMorePixelsThanTheLimitAreRefused) {
    struct Case {
        uint32_t w, h;
        int64_t maxPixels;
        bool loads;
    };
    const Case cases[] = {
        {16384, 16384, MAX_IMAGE_PIXELS, false},
        {4097, 4096, MAX_IMAGE_PIXELS, false},
        {16384, 1025, MAX_IMAGE_PIXELS, false},
        {16384, 1024, MAX_IMAGE_PIXELS, true},  // exactly the limit
        {10, 10, 99, false},                    // a caller's smaller budget
        {10, 10, 100, true},
        {10, 10, 1 << 30, true},                // a larger one is the limit
    };
    // The limit works out as 16384 x 1024 = 16,777,216 pixels. 4097 x 4096 is 4,096 pixels above
    // it, although the image is far narrower than others that load.
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = OneBitGrey(c.w, c.h);
        MemoryStream s(png);
        ImagePtr image = LoadImage(s, 0, c.maxPixels);
        EXPECT_EQ(image != nullptr, c.loads) << c.w << " x " << c.h << " within " << c.maxPixels;
        EXPECT_EQ(s.Remaining(), 0) << "the stream goes on after the PNG, loaded or not";
        if (image) {
            EXPECT_EQ(image->width, static_cast<int>(c.w));
            // Widening the first factor makes the whole product size_t; the largest image that
            // loads has 67,108,864 bytes.
            EXPECT_EQ(image->pixels.size(), size_t{c.w} * c.h * 4);
            // The bottom right pixel proves that decoding reached the end, and that grey without
            // alpha comes out opaque.
            EXPECT_EQ(image->GetPixel(static_cast<int>(c.w) - 1, static_cast<int>(c.h) - 1), 0xFF000000u);
        }
    }
}

TEST(DamagedPngs, MissingFileLoadsAsNone) {
    TempDir dir;
    EXPECT_FALSE(LoadImage(dir.Path("nothing.png")));
    // The folder itself exists but is not a file, and must also give none rather than an error.
    EXPECT_FALSE(LoadImage(dir.Path()));
}

TEST(Images, SavingFailsCleanlyWhereverTheStreamStopsTakingBytes) {
    ImagePtr image = Sample();
    std::vector<uint8_t> png = Encoded(*image);
    for (size_t room = 0; room < png.size(); ++room) {
        FullStream s(room);
        EXPECT_FALSE(SavePNG(*image, s, 9)) << "room for " << room;
        // What did get through must be an exact prefix of the full encoding. This relies on level
        // 9 being used both here and in Encoded.
        EXPECT_EQ(s.Data(), std::vector<uint8_t>(png.begin(), png.begin() + room)) << "room for " << room;
        // No handler for the stream's error is left open with its exception alive.
        EXPECT_FALSE(std::current_exception()) << "room for " << room;
    }
    // Room for exactly the whole PNG is enough, so the loop above failed for want of space and
    // nothing else.
    FullStream roomy(png.size());
    EXPECT_TRUE(SavePNG(*image, roomy, 9));
    EXPECT_EQ(roomy.Data(), png);
}

TEST(Images, HandleAndCreationLimits) {
    ImagePtr image = CreateImage(4, 4);
    SetImageHandle(*image, 2.5f, -1.0f);
    EXPECT_EQ(image->handle_x, 2.5f);
    EXPECT_EQ(image->handle_y, -1.0f);
    EXPECT_EQ(image->flags, IMAGE_DEFAULT_FLAGS);
    EXPECT_FALSE(CreateImage(0, 4));
    EXPECT_FALSE(CreateImage(4, MAX_IMAGE_SIDE + 1));
    EXPECT_FALSE(CreateImage(4097, 4096));  // more pixels than a load would take back
}
