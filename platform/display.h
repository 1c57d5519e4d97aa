#pragma once
/// @file
/// The display: a window, a full-screen mode or an in-memory screen, and
/// frame presentation paced to the refresh rate given at open.

#include <cstdint>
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
/// logical size of width x height; false when no display could be opened.
/// A display already open is closed first.
bool Graphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
/// Opens the display-free backend: drawing goes into a memory screen.
bool MemoryGraphics(int width, int height);
/// Closes the open display, if any. Images keep their pixels and lose their
/// textures, which the next display makes again.
void EndGraphics();
/// Whether a display (window, full screen or memory screen) is open.
bool GraphicsOpen();
/// Why the last open failed, for messages to the player.
std::string GraphicsError();

///@{
/// Logical size in pixels; 0 with no display open.
int GraphicsWidth();
int GraphicsHeight();
///@}

/// Presents the frame. With sync -1 waits so that frames follow at the
/// refresh rate of the open; a late frame is not made up for. Then reads the
/// pending input events (InputSource::Poll).
void Flip(int sync = -1);
/// Closes the display and releases every device and font; for program exit.
void ShutdownPlatform();
/// Window title, where there is a window.
void SetWindowTitle(const std::string& title);

/// Reads back a pixel of the memory screen as 0xAARRGGBB (0 outside, or with
/// a window). The frame is readable until the next Cls.
uint32_t ReadPixel(int x, int y);
/// Writes the frame drawn so far (the memory screen, or the window's picture
/// before Flip presents it) as a PNG file; false on failure or with no display.
bool SaveScreenshot(const std::string& path);

}  // namespace platform
