#pragma once
// Internal to the platform layer: the default font and its rendered texts.

#include <SDL.h>

#include <string>

namespace platform {

// A white texture of the text in the default font (owned by the cache),
// or nullptr when no font is available or no display is open.
SDL_Texture* TextTexture(const std::string& text, int& width, int& height);

}  // namespace platform
