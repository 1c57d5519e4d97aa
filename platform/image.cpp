/*
 * Holds RGBA pictures in memory and moves them to and from PNG. The LoadImage overloads for paths
 * and memory both end in the stream overload, which reads the datastream, decodes it and lets
 * ImageFromPng apply the mask colour. That colour is shared state, so SetMaskColor has to run
 * before the load it is meant for. Pixel edits touch only the memory copy; PixelsChanged tells the
 * current screen to drop what it made from the old pixels.
 */
#include "platform/image.h"

#include <algorithm>

#include "platform/png_codec.h"
#include "platform/screen.h"
#include "platform/stream.h"

namespace platform {
namespace {
int maskRed = 0, maskGreen = 0, maskBlue = 0;

ImagePtr ImageFromPng(DecodedPng& png, int flags) {
    if (flags < 0) flags = IMAGE_DEFAULT_FLAGS;
    // The pixel buffer is moved out of png here; only its other fields are used afterwards.
    auto image = std::make_shared<TImage>(png.width, png.height, flags, std::move(png.rgba));
    image->mask_r = maskRed;
    image->mask_g = maskGreen;
    image->mask_b = maskBlue;
    // A picture that brings its own alpha keeps it, and the mask colour is then only recorded.
    // Otherwise exact matches become transparent: with the initial mask 0, 0, 0, a pixel 0, 0, 0
    // gets alpha 0, but 1, 0, 0 stays as it is.
    if ((flags & IMAGE_MASKED) && !png.hasAlpha) {
        for (size_t i = 0; i < image->pixels.size(); i += 4) {
            uint8_t* p = &image->pixels[i];
            if (p[0] == maskRed && p[1] == maskGreen && p[2] == maskBlue) p[3] = 0;
        }
    }
    return image;
}
}  // namespace
}  // namespace platform

TImage::TImage(int w, int h, int imageFlags)
    : width(w), height(h), flags(imageFlags), pixels(static_cast<size_t>(w) * h * 4, 0) {}

TImage::TImage(int w, int h, int imageFlags, std::vector<uint8_t>&& rgba)
    : width(w), height(h), flags(imageFlags), pixels(std::move(rgba)) {}

// A screen may keep things made of the image (a texture): they go with it.
TImage::~TImage() {
    if (platform::Screen* screen = platform::CurrentScreen()) screen->ForgetImage(*this);
}

uint32_t TImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Rows are stored top to bottom without padding: in an image 10 wide, pixel (3, 2) starts at
    // byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void TImage::SetPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = static_cast<uint8_t>(argb >> 16);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb);
    p[3] = static_cast<uint8_t>(argb >> 24);
}

void TImage::PixelsChanged() {
    if (platform::Screen* screen = platform::CurrentScreen()) screen->ForgetImage(*this);
}

namespace platform {

ImagePtr CreateImage(int width, int height, int flags) {
    // The area limit applies on top of the side limit: 16384 x 1024 is exactly MAX_IMAGE_PIXELS
    // and passes, 16384 x 1025 does not.
    if (width < 1 || height < 1 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE ||
        static_cast<int64_t>(width) * height > MAX_IMAGE_PIXELS)
        return nullptr;
    return std::make_shared<TImage>(width, height, flags < 0 ? IMAGE_DEFAULT_FLAGS : flags);
}

ImagePtr LoadImage(TStream& stream, int flags, int64_t maxPixels) {
    std::vector<uint8_t> data;
    size_t idatBytes = 0;
    if (!ReadPngDatastream(stream, data, idatBytes)) return nullptr;
    DecodedPng png;
    // The caller can lower the pixel limit but not raise it.
    if (!DecodePng(data, idatBytes, std::min(maxPixels, MAX_IMAGE_PIXELS), png)) return nullptr;
    return ImageFromPng(png, flags);
}

ImagePtr LoadImage(const std::string& path, int flags, int64_t maxPixels) {
    StreamPtr stream = OpenForReading(path);
    return stream ? LoadImage(*stream, flags, maxPixels) : nullptr;
}

ImagePtr LoadImage(const uint8_t* data, size_t size, int flags) {
    MemoryStream stream(std::vector<uint8_t>(data, data + size));
    return LoadImage(stream, flags);
}

void SetMaskColor(int r, int g, int b) {
    maskRed = std::clamp(r, 0, 255);
    maskGreen = std::clamp(g, 0, 255);
    maskBlue = std::clamp(b, 0, 255);
}

void GetMaskColor(int& r, int& g, int& b) {
    r = maskRed;
    g = maskGreen;
    b = maskBlue;
}

void SetImageHandle(TImage& image, float x, float y) {
    image.handle_x = x;
    image.handle_y = y;
}

bool SavePNG(const TImage& image, TStream& stream, int compression) {
    return EncodePng(image.pixels.data(), image.width, image.height, compression, stream);
}

bool SavePNG(const TImage& image, const std::string& path, int compression) {
    StreamPtr stream = OpenForWriting(path);
    if (!stream) return false;
    bool ok = SavePNG(image, *stream, compression);
    // Close comes first in the expression so that it runs even when encoding failed.
    return stream->Close() && ok;
}

}  // namespace platform
