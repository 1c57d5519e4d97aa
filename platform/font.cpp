// The default font: DejaVu Sans Mono from Debian's fonts-dejavu-core, found
// through fontconfig, rendered by SDL_ttf without anti-aliasing so that text
// looks the same on every machine and under every blend mode.

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <unordered_map>

#include "platform/draw.h"
#include "platform/sdl_context.h"
#include "platform/text_cache.h"

namespace platform {

namespace {

constexpr int FONT_PIXEL_SIZE = 12;
constexpr size_t MAX_CACHED_TEXTS = 256;

struct CachedText {
    SDL_Texture* texture;
    int width, height;
};

TTF_Font* font = nullptr;
bool fontTried = false;
std::unordered_map<std::string, CachedText> cache;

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

}  // namespace

SDL_Texture* TextTexture(const std::string& text, int& width, int& height) {
    DisplayContext* d = Display();
    TTF_Font* f = DefaultFont();
    if (!d || !f) return nullptr;
    auto it = cache.find(text);
    if (it != cache.end()) {
        width = it->second.width;
        height = it->second.height;
        return it->second.texture;
    }
    if (cache.size() >= MAX_CACHED_TEXTS) ReleaseTextTextures();
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(f, Latin1ToUtf8(text).c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(d->renderer, rgba);
    width = rgba->w;
    height = rgba->h;
    SDL_FreeSurface(rgba);
    if (!texture) return nullptr;
    cache.emplace(text, CachedText{texture, width, height});
    return texture;
}

void ReleaseTextTextures() {
    for (auto& entry : cache) SDL_DestroyTexture(entry.second.texture);
    cache.clear();
}

void ShutdownFonts() {
    ReleaseTextTextures();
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
