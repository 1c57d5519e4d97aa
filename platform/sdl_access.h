#pragma once
// For programs that draw with SDL beside the drawing layer (the samples'
// ImGui panels): the open display's window and renderer, and a window the
// user may resize whose logical screen then follows its size.

#include <SDL.h>

namespace platform {

// The window of the open display; none with the memory display or none open.
SDL_Window* DisplayWindow();
// The renderer of the open display (a software one on SdlMemoryGraphics's
// screen); none on MemoryGraphics's.
SDL_Renderer* DisplayRenderer();
// Lets the user resize the window of the open display.
void SetWindowResizable(bool resizable);
// Makes the logical screen as large as the window's drawing area, so that
// one logical pixel is one window pixel; for after a resize. False with no
// window.
bool FitLogicalSizeToWindow();
// Opens a memory screen that SDL's software renderer draws, so that a
// program can draw on it with SDL too (DisplayRenderer); false when it
// cannot. MemoryGraphics is the same without SDL.
bool SdlMemoryGraphics(int width, int height);
// Key code of an SDL key, or 0 for keys without one (used by the device source).
int VirtualKeyFromSdl(int sdlKeycode);

}  // namespace platform
