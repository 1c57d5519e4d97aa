#pragma once
/// @file
/// Images: RGBA pixels with flags, a mask colour and a handle, loaded from and
/// saved as PNG. Images work with no display open; a texture is made the
/// first time an image is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace platform { class TStream; struct TextureSlot; }

/// Load flags: transparent mask colour, filtered scaling, mipmaps.
enum ImageFlags { IMAGE_MASKED = 1, IMAGE_FILTERED = 2, IMAGE_MIPMAPPED = 4 };
constexpr int IMAGE_DEFAULT_FLAGS = IMAGE_MASKED | IMAGE_FILTERED;  ///< what flags -1 means

/// An image: RGBA pixels, load flags, a mask colour and a handle (the point
/// of the image placed at the drawing position).
class TImage : public TObject {
public:
    /// A transparent w x h image; CreateImage checks the size first.
    TImage(int w, int h, int imageFlags);
    /// A w x h image of the given pixels (w * h * 4 bytes), taken over.
    TImage(int w, int h, int imageFlags, std::vector<uint8_t>&& rgba);
    ~TImage() override;
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    int flags = IMAGE_DEFAULT_FLAGS;  ///< ImageFlags
    ///@{
    /// The mask colour, 0..255 each.
    int mask_r = 0, mask_g = 0, mask_b = 0;
    ///@}
    ///@{
    /// The handle, pixels from the top-left corner.
    float handle_x = 0.0f, handle_y = 0.0f;
    ///@}
    /// width * height pixels, 4 bytes each: R, G, B, A.
    std::vector<uint8_t> pixels;

    uint32_t GetPixel(int x, int y) const;           ///< 0xAARRGGBB
    void SetPixel(int x, int y, uint32_t argb);     ///< 0xAARRGGBB
    /// Call after changing pixels of an image that was drawn already.
    void PixelsChanged();

    /// Drawing-layer state; owned by the display.
    platform::TextureSlot* texture = nullptr;
};

/// Images are shared: rigs, bodies, zones and copies hold the same one.
using ImagePtr = std::shared_ptr<TImage>;

namespace platform {

/// The longest side a PNG header may give before anything is allocated.
constexpr int MAX_IMAGE_SIDE = 16384;
/// The most pixels (width times height) a PNG header may give before
/// anything is allocated. A few kB of PNG can announce an image of any size;
/// 16 M pixels (4096 x 4096, 64 MB of RGBA) is far more than a game's
/// picture needs, and what loading one may cost at most.
constexpr int64_t MAX_IMAGE_PIXELS = int64_t{1} << 24;

/// A blank (transparent) image; nullptr for sizes outside 1..MAX_IMAGE_SIDE
/// or of more than MAX_IMAGE_PIXELS pixels, which no loader would read back.
ImagePtr CreateImage(int width, int height, int flags = -1);
/// Loads a PNG file; flags -1 means the default (masked, filtered). An image
/// of more than `maxPixels` pixels (at most MAX_IMAGE_PIXELS) is refused
/// before it is decoded: a loader of several images passes what is left of
/// its budget.
ImagePtr LoadImage(const std::string& path, int flags = -1, int64_t maxPixels = MAX_IMAGE_PIXELS);
/// Loads exactly one PNG datastream from the stream's position and leaves the
/// stream right after its IEND chunk (also when the image is refused).
ImagePtr LoadImage(TStream& stream, int flags = -1, int64_t maxPixels = MAX_IMAGE_PIXELS);
/// Decodes a PNG held in memory.
ImagePtr LoadImage(const uint8_t* data, size_t size, int flags = -1);

/// The colour that later loads of masked images treat as transparent.
void SetMaskColor(int r, int g, int b);
void GetMaskColor(int& r, int& g, int& b);  ///< the mask colour for loads
/// Sets the image's handle, pixels from its top-left corner.
void SetImageHandle(TImage& image, float x, float y);

/// Writes the first frame as an 8-bit RGBA PNG; compression clamped to 0..9.
bool SavePNG(const TImage& image, const std::string& path, int compression);
bool SavePNG(const TImage& image, TStream& stream, int compression);  ///< the same into a stream

}  // namespace platform
