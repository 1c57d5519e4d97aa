#pragma once
// A small painting surface for the media: anti-aliased shapes composited
// "over" in floating point, turned into an image at the end. Everything is
// computed from coordinates and a seeded hash, so the pictures come out the
// same on every run.

#include <functional>
#include <memory>
#include <vector>

class TImage;

namespace media {

struct Colour {
    float r, g, b, a = 1.0f;  // 0..1, not premultiplied
};

Colour Mix(const Colour& a, const Colour& b, float t);
Colour Shade(const Colour& c, float factor);  // scales r, g, b

// Value noise in 0..1, smooth over about one unit, the same for a seed.
float Noise(float x, float y, unsigned seed);
// Several octaves of Noise, in 0..1.
float Fractal(float x, float y, unsigned seed, int octaves);

struct Vec {
    float x, y;
};

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Composites colour c with the given coverage over pixel (x, y).
    void Blend(int x, int y, const Colour& c, float coverage = 1.0f);
    Colour Get(int x, int y) const;
    void Set(int x, int y, const Colour& c);

    // Shapes in pixel coordinates (pixel centres at +0.5), anti-aliased.
    void FillCircle(float cx, float cy, float r, const Colour& c);
    void Ring(float cx, float cy, float inner, float outer, const Colour& c);
    void Stroke(Vec a, Vec b, float width, const Colour& c);  // round caps
    void Polyline(const std::vector<Vec>& pts, float width, const Colour& c, bool closed = false);
    void FillPolygon(const std::vector<Vec>& pts, const Colour& c);
    // Fills a polygon with a colour chosen per pixel.
    void FillPolygon(const std::vector<Vec>& pts, const std::function<Colour(float x, float y)>& paint);

    std::shared_ptr<TImage> ToImage(int flags) const;

private:
    // Coverage from a signed distance (negative inside), one pixel wide ramp.
    template <class Distance>
    void FillByDistance(float minX, float minY, float maxX, float maxY, const Colour& c, Distance d);

    int width_, height_;
    std::vector<Colour> pixels_;
};

}  // namespace media
