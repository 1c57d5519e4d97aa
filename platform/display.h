#pragma once
/// @file
/// The display: the memory display (a screen of pixels in memory, part of
/// kinetra) or a window or full screen (platform/window.h, kinetra_sdl), and
/// frame presentation paced to the refresh rate given at open.

#include <cstdint>
#include <string>

namespace platform {

/// Opens the display-free backend: drawing goes into a memory screen of
/// width x height pixels (at most 16384 each); false for other sizes. A
/// display already open is closed first.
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

/// Reads back a pixel of the memory screen as 0xAARRGGBB (0 outside, or with
/// a window). The frame is readable until the next Cls.
uint32_t ReadPixel(int x, int y);
/// Writes the frame drawn so far (the memory screen, or the window's picture
/// before Flip presents it) as a PNG file; false on failure or with no display.
bool SaveScreenshot(const std::string& path);

}  // namespace platform
