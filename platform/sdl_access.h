#pragma once
// For programs that draw with SDL beside the drawing layer (the samples'
// ImGui panels): the open display's window and renderer, and a window the
// user may resize whose logical screen then follows its size.

#include <SDL.h>

namespace platform {

// The window of the open display; none with the memory display or none open.
SDL_Window* DisplayWindow();
// The renderer of the open display (a software one on the memory display).
SDL_Renderer* DisplayRenderer();
// Lets the user resize the window of the open display.
void SetWindowResizable(bool resizable);
// Makes the logical screen as large as the window's drawing area, so that
// one logical pixel is one window pixel; for after a resize. False with no
// window.
bool FitLogicalSizeToWindow();

}  // namespace platform
