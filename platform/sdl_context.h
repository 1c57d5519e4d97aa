#pragma once
// Internal to the platform layer: the open display and its textures.

#include <SDL.h>

#include <cstdint>
#include <unordered_set>

class TImage;

namespace platform {

// The textures of one image on the open renderer.
struct TextureSlot {
    SDL_Texture* texture = nullptr;
    SDL_Texture* maskTexture = nullptr;  // alpha cut at maskThreshold
    int maskThreshold = -1;
};

struct DisplayContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* memoryScreen = nullptr;  // the display-free backend draws here
    int width = 0, height = 0;            // logical size
    int hertz = 0;
    SDL_Texture* whiteTexel = nullptr;    // flat shapes are drawn with it
    uint64_t nextFrame = 0;               // performance-counter deadline
    std::unordered_set<TImage*> imagesWithTextures;
};

// The open display, or nullptr.
DisplayContext* Display();

// The texture of an image on the open renderer, made on first use;
// maskThreshold >= 0 asks for the alpha-cut copy used by mask blending.
SDL_Texture* ImageTexture(const TImage& image, int maskThreshold = -1);
void ReleaseImageTextures(TImage& image);

// Fonts keep textures too; the display drops them when it closes.
void ReleaseTextTextures();
void ShutdownFonts();
// Closes the joystick the device input holds.
void CloseDevices();

}  // namespace platform
