#pragma once
/// @file
/// Windows and full-screen displays through SDL: part of kinetra_sdl. The
/// functions of platform/display.h (closing, presenting, sizes, screenshots)
/// work on them as on the memory display.

#include <string>

namespace platform {

/// The renderers SetGraphicsDriver selects between.
enum RendererKind { RENDERER_OPENGL = 0, RENDERER_DIRECTX = 1 };
/// Open flags. Every renderer here is back-buffered, so they change nothing.
enum GraphicsFlags { GRAPHICS_BACKBUFFER = 2 };

/// Selects the renderer for later opens; the default flags are accepted and
/// ignored, as every renderer here is back-buffered.
/// DirectX is Direct3D where the platform has it, otherwise OpenGL.
void SetGraphicsDriver(int renderer, int defaultFlags = GRAPHICS_BACKBUFFER);
/// The renderer later opens use: the last one selected, else the default.
int GetGraphicsDriver();
/// The renderer that is selected when nothing has been chosen.
int DefaultGraphicsDriver();

/// Opens a window (depth 0) or a full-screen display (any other depth) with a
/// logical size of width x height; false when no display could be opened
/// (GraphicsError says why). A display already open is closed first. From
/// then on the input functions read the real keyboard, pointer and joystick,
/// unless the program chose another source (SetInputSource).
bool Graphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
/// Closes the display and releases every device and font; for program exit.
void ShutdownPlatform();
/// Window title, where there is a window.
void SetWindowTitle(const std::string& title);

}  // namespace platform
