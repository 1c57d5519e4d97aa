#pragma once
// Images: RGBA pixels with flags, a mask colour and a handle, loaded from and
// saved as PNG. Images work with no display open; a texture is made the
// first time an image is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace platform { class TStream; struct TextureSlot; }

enum ImageFlags { IMAGE_MASKED = 1, IMAGE_FILTERED = 2, IMAGE_MIPMAPPED = 4 };
constexpr int IMAGE_DEFAULT_FLAGS = IMAGE_MASKED | IMAGE_FILTERED;

class TImage : public TObject {
public:
    TImage(int w, int h, int imageFlags);
    ~TImage() override;
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int width = 0;
    int height = 0;
    int flags = IMAGE_DEFAULT_FLAGS;
    int mask_r = 0, mask_g = 0, mask_b = 0;
    float handle_x = 0.0f, handle_y = 0.0f;
    // width * height pixels, 4 bytes each: R, G, B, A.
    std::vector<uint8_t> pixels;

    uint32_t GetPixel(int x, int y) const;           // 0xAARRGGBB
    void SetPixel(int x, int y, uint32_t argb);
    // Call after changing pixels of an image that was drawn already.
    void PixelsChanged();

    // Drawing-layer state; owned by the display.
    platform::TextureSlot* texture = nullptr;
};

using ImagePtr = std::shared_ptr<TImage>;

namespace platform {

// Limits a PNG header must stay within before anything is allocated.
constexpr int MAX_IMAGE_SIDE = 16384;

// A blank (transparent) image; nullptr for sizes outside 1..MAX_IMAGE_SIDE.
ImagePtr CreateImage(int width, int height, int flags = -1);
// Loads a PNG file; flags -1 means the default (masked, filtered).
ImagePtr LoadImage(const std::string& path, int flags = -1);
// Loads exactly one PNG datastream from the stream's position and leaves the
// stream right after its IEND chunk.
ImagePtr LoadImage(TStream& stream, int flags = -1);
// Decodes a PNG held in memory.
ImagePtr LoadImage(const uint8_t* data, size_t size, int flags = -1);

// The colour that later loads of masked images treat as transparent.
void SetMaskColor(int r, int g, int b);
void GetMaskColor(int& r, int& g, int& b);
void SetImageHandle(TImage& image, float x, float y);

// Writes the first frame as an 8-bit RGBA PNG; compression clamped to 0..9.
bool SavePNG(const TImage& image, const std::string& path, int compression);
bool SavePNG(const TImage& image, TStream& stream, int compression);

}  // namespace platform
