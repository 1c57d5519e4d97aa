// The default font: DejaVu Sans Mono from Debian's fonts-dejavu-core, found
// through fontconfig, rendered by SDL_ttf without anti-aliasing so that text
// looks the same on every machine and under every blend mode.

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <unordered_map>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/screen.h"
#include "platform/sdl_context.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr int FONT_PIXEL_SIZE = 12;
constexpr size_t MAX_CACHED_TEXTS = 256;

TTF_Font* font = nullptr;
bool fontTried = false;
std::unordered_map<std::string, ImagePtr> cache;

std::string FindFontFile() {
    std::string path;
    if (!FcInit()) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:style=Book"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcFini();
    return path;
}

TTF_Font* DefaultFont() {
    if (fontTried) return font;
    fontTried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    std::string file = FindFontFile();
    if (!file.empty()) font = TTF_OpenFont(file.c_str(), FONT_PIXEL_SIZE);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_MONO);
    return font;
}

// Texts are ISO 8859-1, one byte per character; SDL_ttf wants UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The text in the default font as a white picture (owned by the cache), or
// nullptr when no font is available.
const TImage* TextPicture(const std::string& text) {
    TTF_Font* f = DefaultFont();
    if (!f) return nullptr;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second.get();
    if (cache.size() >= MAX_CACHED_TEXTS) cache.clear();
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(f, Latin1ToUtf8(text).c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (!argb) return nullptr;
    ImagePtr picture = CreateImage(argb->w, argb->h, 0);
    if (picture) {
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<size_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; ++x) picture->SetPixel(x, y, row[x]);
        }
    }
    SDL_FreeSurface(argb);
    if (!picture) return nullptr;
    return cache.emplace(text, picture).first->second.get();
}

}  // namespace

void DrawText(const std::string& text, float x, float y) {
    const DrawState& s = CurrentDrawState();
    if (!CurrentScreen() || text.empty() || (s.blend == BLEND_MASK && s.alpha < 0.5f)) return;
    const TImage* glyphs = TextPicture(text);
    if (!glyphs) return;
    // Glyphs have alpha 0 or 1, so mask and solid blending are a plain copy
    // of the glyph pixels.
    const bool opaque = s.blend == BLEND_MASK || s.blend == BLEND_SOLID;
    PlacePicture(*glyphs, x, y, 0, 0, -1, opaque ? PixelBlend::ALPHA : PixelBlendOf(s.blend), DrawingColor(opaque),
                 false);
}

void ShutdownFonts() {
    cache.clear();
    if (font) TTF_CloseFont(font);
    font = nullptr;
    fontTried = false;
    if (TTF_WasInit()) TTF_Quit();
}

int TextWidth(const std::string& text) {
    int w = 0, h = 0;
    if (TTF_Font* f = DefaultFont()) TTF_SizeUTF8(f, Latin1ToUtf8(text).c_str(), &w, &h);
    return w;
}

int TextHeight(const std::string& text) {
    (void)text;
    TTF_Font* f = DefaultFont();
    return f ? TTF_FontHeight(f) : 0;
}

}  // namespace platform
