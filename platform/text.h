#pragma once
/// @file
/// Text in the default font (DejaVu Sans Mono, found through fontconfig and
/// drawn by SDL_ttf): part of kinetra_sdl. It draws on every display,
/// the memory display included.

#include <string>

namespace platform {

/// Text in the default font with its top-left corner at (x, y), in the
/// current colour, alpha, blend mode, rotation, scale and origin.
void DrawText(const std::string& text, float x, float y);
///@{
/// Width and height in pixels of a text in the default font, unscaled; 0 when
/// no font could be loaded. The height is the font's, whatever the text.
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);
///@}

}  // namespace platform
