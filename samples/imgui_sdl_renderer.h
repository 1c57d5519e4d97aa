#pragma once
// Draws Dear ImGui's frames with an SDL_Renderer. Debian's libimgui-dev
// ships the SDL platform backend compiled but this renderer backend only as
// a header, so the samples carry their own.

struct ImDrawData;
struct SDL_Renderer;

namespace samples {

// Makes the font texture on the renderer; false when it cannot.
bool ImGuiRendererInit(SDL_Renderer* renderer);
void ImGuiRendererShutdown();
// Draws the frame's lists; the renderer's clip comes back unset.
void ImGuiRenderDrawData(const ImDrawData* data);

}  // namespace samples
