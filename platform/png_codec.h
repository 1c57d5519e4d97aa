#pragma once
// Internal to the platform layer: PNG datastreams in and out through libpng.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class TStream;

struct DecodedPng {
    int width = 0, height = 0;
    bool hasAlpha = false;       // an alpha channel or a transparency chunk
    std::vector<uint8_t> rgba;   // width * height * 4, allocated once
    std::vector<uint8_t*> rows;  // scratch for the decoder
};

// Copies one PNG datastream, from its signature through the CRC of its IEND
// chunk, from the stream's position; false when it is not one or is cut
// short. Memory grows only with the bytes that really arrive.
bool ReadPngDatastream(TStream& stream, std::vector<uint8_t>& png, size_t& idatBytes);

// Decodes a datastream to 8-bit RGBA; false for damaged data, for more than
// maxPixels pixels and for sizes the data cannot really hold, all refused
// before the pixels are allocated.
bool DecodePng(const std::vector<uint8_t>& png, size_t idatBytes, int64_t maxPixels, DecodedPng& out);

// Encodes 8-bit RGBA pixels into the stream; false when a write failed.
bool EncodePng(const uint8_t* rgba, int width, int height, int compression, TStream& stream);

}  // namespace platform
