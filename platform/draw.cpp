// The drawing primitives. Flat shapes become triangles placed by the current
// rotation, scale and origin; images and text are copied as rotated, scaled
// rectangles. Both use the current colour, alpha and blend mode.

#include "platform/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/mathx.h"
#include "platform/sdl_context.h"
#include "platform/soft_raster.h"
#include "platform/text_cache.h"
#include "platform/triangulate.h"

namespace platform {

namespace {

// Shape-local point to screen: turned and scaled about the drawing position,
// then shifted by the origin.
struct Placement {
    float ix, iy, jx, jy, x, y;

    Placement(float px, float py) {
        const DrawState& s = CurrentDrawState();
        float c = static_cast<float>(Cos(s.rotation)), sn = static_cast<float>(Sin(s.rotation));
        ix = c * s.scaleX;
        iy = -sn * s.scaleY;
        jx = sn * s.scaleX;
        jy = c * s.scaleY;
        x = px + s.originX;
        y = py + s.originY;
    }
    SDL_FPoint Apply(float lx, float ly) const { return {x + lx * ix + ly * iy, y + lx * jx + ly * jy}; }
};

SDL_Color CurrentColor(bool opaque) {
    const DrawState& s = CurrentDrawState();
    auto channel = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    Uint8 a = opaque ? 255 : static_cast<Uint8>(std::lround(s.alpha * 255.0f));
    return {channel(s.red), channel(s.green), channel(s.blue), a};
}

SDL_BlendMode SdlBlend(int mode) {
    switch (mode) {
        case BLEND_ALPHA: return SDL_BLENDMODE_BLEND;
        case BLEND_LIGHT: return SDL_BLENDMODE_ADD;
        case BLEND_SHADE: return SDL_BLENDMODE_MOD;
        default: return SDL_BLENDMODE_NONE;  // mask and solid write the source
    }
}

// Mask blending keeps a pixel when its source alpha (texture alpha times the
// drawing alpha) reaches one half; for flat shapes that is all or nothing.
bool MaskedOut() {
    const DrawState& s = CurrentDrawState();
    return s.blend == BLEND_MASK && s.alpha < 0.5f;
}

std::vector<SDL_FPoint> points;  // reused between calls
std::vector<int> indices;
std::vector<SDL_Vertex> vertices;

SDL_Texture* WhiteTexel(DisplayContext& d) {
    if (!d.whiteTexel) {
        d.whiteTexel = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        const uint32_t white = 0xFFFFFFFF;
        if (d.whiteTexel) SDL_UpdateTexture(d.whiteTexel, nullptr, &white, 4);
    }
    return d.whiteTexel;
}

// Draws the triangles of points / indices in the current colour and blend.
void FillShape() {
    DisplayContext* d = Display();
    if (!d || indices.empty()) return;
    SDL_Color color = CurrentColor(false);
    SDL_BlendMode blend = SdlBlend(CurrentDrawState().blend);
    if (d->memoryScreen) {
        SDL_RenderFlush(d->renderer);  // keep the order of earlier copies
        FillTriangles(d->memoryScreen, points, indices, color, blend);
        return;
    }
    // A white texel carries the blend mode: renderers honour it for textures.
    SDL_Texture* texel = WhiteTexel(*d);
    SDL_SetTextureBlendMode(texel, blend);
    vertices.clear();
    for (SDL_FPoint p : points) vertices.push_back(SDL_Vertex{p, color, SDL_FPoint{0.5f, 0.5f}});
    SDL_RenderGeometry(d->renderer, texel, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Copies a texture of size w x h so that its local point (hx, hy) lands at
// (x, y) moved by the origin, scaled and turned about that point.
void CopyTexture(SDL_Texture* texture, float x, float y, float w, float h, float hx, float hy, SDL_BlendMode blend,
                 SDL_Color color, bool linear) {
    DisplayContext* d = Display();
    if (!d || !texture) return;
    const DrawState& s = CurrentDrawState();
    float sx = s.scaleX, sy = s.scaleY;
    if (sx == 0 || sy == 0) return;
    int flip = SDL_FLIP_NONE;
    // With a negative scale the mirrored picture starts at the far edge.
    float left = sx > 0 ? -hx * sx : (w - hx) * sx;
    float top = sy > 0 ? -hy * sy : (h - hy) * sy;
    if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (sy < 0) flip |= SDL_FLIP_VERTICAL;
    float px = x + s.originX, py = y + s.originY;
    SDL_FRect dst{px + left, py + top, w * std::fabs(sx), h * std::fabs(sy)};
    // Renderers work in ints and turn through a surface of the destination's
    // size: a picture turned by no number (a NaN or an infinity, as a rig on
    // masses gone wrong gives), larger than any screen or placed beyond any,
    // is not drawn.
    constexpr float MOST = 32768.0f;
    if (!std::isfinite(s.rotation)) return;
    if (!(std::fabs(dst.x) <= 16 * MOST && std::fabs(dst.y) <= 16 * MOST && dst.w <= MOST && dst.h <= MOST)) return;
    SDL_FPoint centre{-left, -top};
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopyExF(d->renderer, texture, nullptr, &dst, s.rotation, &centre, static_cast<SDL_RendererFlip>(flip));
    // Texture settings are read when queued commands run: run them now.
    SDL_RenderFlush(d->renderer);
}

}  // namespace

void Cls() {
    DisplayContext* d = Display();
    if (!d) return;
    const DrawState& s = CurrentDrawState();
    SDL_SetRenderDrawColor(d->renderer, static_cast<Uint8>(std::clamp(s.clsRed, 0, 255)),
                           static_cast<Uint8>(std::clamp(s.clsGreen, 0, 255)),
                           static_cast<Uint8>(std::clamp(s.clsBlue, 0, 255)), 255);
    SDL_RenderClear(d->renderer);
}

void DrawRect(float x, float y, float w, float h) {
    if (!Display() || MaskedOut()) return;
    Placement at(x, y);
    points.assign({at.Apply(0, 0), at.Apply(w, 0), at.Apply(w, h), at.Apply(0, h)});
    indices.assign({0, 1, 2, 0, 2, 3});
    FillShape();
}

void DrawLine(float x1, float y1, float x2, float y2, bool lastPixel) {
    if (!Display() || MaskedOut()) return;
    // A one-pixel-wide band through the pixel centres of both ends; the end
    // pixel is covered only when asked for.
    Placement at(x1, y1);
    SDL_FPoint a = at.Apply(0, 0), b = at.Apply(x2 - x1, y2 - y1);
    a.x += 0.5f; a.y += 0.5f; b.x += 0.5f; b.y += 0.5f;
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    float ux = 1, uy = 0;
    if (len > 0) {
        ux = dx / len;
        uy = dy / len;
    }
    float nx = -uy * 0.5f, ny = ux * 0.5f;
    float ahead = lastPixel ? 0.5f : -0.5f;
    SDL_FPoint s{a.x - ux * 0.5f, a.y - uy * 0.5f};
    SDL_FPoint e{b.x + ux * ahead, b.y + uy * ahead};
    points.assign({{s.x + nx, s.y + ny}, {e.x + nx, e.y + ny}, {e.x - nx, e.y - ny}, {s.x - nx, s.y - ny}});
    indices.assign({0, 1, 2, 0, 2, 3});
    FillShape();
}

void DrawOval(float x, float y, float w, float h) {
    if (!Display() || MaskedOut()) return;
    const DrawState& st = CurrentDrawState();
    Placement at(x, y);
    float rx = w * 0.5f, ry = h * 0.5f;
    float screenRadius = std::max(std::fabs(rx * st.scaleX), std::fabs(ry * st.scaleY));
    // An infinite or NaN size (a mass or a view gone wild) takes the most
    // segments rather than a cast out of the int range.
    const float wanted = screenRadius * 1.5f;
    int segments = !(wanted < 120.0f) ? 128 : std::max(static_cast<int>(wanted) + 8, 12);
    points.clear();
    indices.clear();
    points.push_back(at.Apply(rx, ry));
    for (int i = 0; i < segments; ++i) {
        double a = 360.0 * i / segments;
        points.push_back(at.Apply(rx + rx * static_cast<float>(Cos(a)), ry + ry * static_cast<float>(Sin(a))));
        indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % segments});
    }
    FillShape();
}

void DrawPoly(const std::vector<float>& xy) {
    if (!Display() || MaskedOut() || xy.size() < 6) return;
    Placement at(0, 0);
    points.clear();
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back(at.Apply(xy[i], xy[i + 1]));
    std::vector<uint32_t> tris = Triangulate(xy);
    indices.assign(tris.begin(), tris.end());
    FillShape();
}

void DrawText(const std::string& text, float x, float y) {
    if (!Display() || MaskedOut() || text.empty()) return;
    int w = 0, h = 0;
    SDL_Texture* texture = TextTexture(text, w, h);
    const DrawState& s = CurrentDrawState();
    // Glyphs have alpha 0 or 1, so mask and solid blending are a plain copy
    // of the glyph pixels.
    bool opaque = s.blend == BLEND_MASK || s.blend == BLEND_SOLID;
    SDL_BlendMode blend = opaque ? SDL_BLENDMODE_BLEND : SdlBlend(s.blend);
    CopyTexture(texture, x, y, static_cast<float>(w), static_cast<float>(h), 0, 0, blend, CurrentColor(opaque), false);
}

void DrawImage(const TImage& image, float x, float y, int frame) {
    if (!Display() || frame != 0) return;
    const DrawState& s = CurrentDrawState();
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SdlBlend(s.blend);
    bool opaque = false;
    if (s.blend == BLEND_MASK) {
        if (s.alpha < 0.5f) return;
        // Keep texels whose alpha times the drawing alpha reaches one half,
        // from a copy whose alpha is cut to 0 or 1.
        int threshold = static_cast<int>(std::ceil(127.5f / s.alpha));
        texture = ImageTexture(image, threshold);
        blend = SDL_BLENDMODE_BLEND;
        opaque = true;
    } else {
        texture = ImageTexture(image);
    }
    // The cut copy must stay sharp: filtering would bring back partial alpha.
    bool linear = (image.flags & IMAGE_FILTERED) && s.blend != BLEND_MASK;
    CopyTexture(texture, x, y, static_cast<float>(image.width), static_cast<float>(image.height), image.handle_x,
                image.handle_y, blend, CurrentColor(opaque), linear);
}

}  // namespace platform
