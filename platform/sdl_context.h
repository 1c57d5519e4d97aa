#pragma once
// Internal to the SDL library: the SDL screen (a window, or a surface in
// memory drawn by SDL's software renderer) and the textures it makes.

#include <SDL.h>

#include <cstdint>
#include <unordered_set>

#include "platform/screen.h"

class TImage;

namespace platform {

// The textures of one image on the open renderer.
struct TextureSlot {
    SDL_Texture* texture = nullptr;
    SDL_Texture* maskTexture = nullptr;  // alpha cut at maskThreshold
    int maskThreshold = -1;
};

class SdlScreen : public Screen {
public:
    SdlScreen(int w, int h) : Screen(w, h) {}
    ~SdlScreen() override;

    void Clear(ScreenColor color) override;
    void FillTriangles(const std::vector<ScreenPoint>& points, const std::vector<int>& indices, ScreenColor color,
                       PixelBlend blend) override;
    void DrawPicture(const TImage& picture, int maskThreshold, const PicturePlace& place, ScreenColor tint,
                     PixelBlend blend, bool linear) override;
    void Present(int sync) override;
    bool ReadFrame(int& w, int& h, std::vector<uint32_t>& argb) override;
    uint32_t ReadPixel(int x, int y) override;
    void ForgetImage(TImage& image) override;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* memoryScreen = nullptr;  // the software screen draws here
    int hertz = 0;
    SDL_Texture* whiteTexel = nullptr;    // flat shapes are drawn with it
    uint64_t nextFrame = 0;               // performance-counter deadline

private:
    SDL_Texture* Texture(const TImage& image, int maskThreshold);
    std::unordered_set<TImage*> imagesWithTextures_;
};

// The open display when it is an SDL screen, or nullptr.
SdlScreen* Display();

// The fonts and the devices, released at shutdown.
void ShutdownFonts();
void CloseDevices();
// Makes the real devices the input of a program that has set no source.
void UseDeviceInput();

}  // namespace platform
