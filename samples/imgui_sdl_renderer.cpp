/*
 * Draws ImGui's triangle lists through SDL_RenderGeometryRaw, one call for each visible draw
 * command. ImGuiRendererInit uploads the font atlas as a texture and remembers the renderer;
 * ImGuiRenderDrawData uses that renderer each frame and does nothing until one is set.
 * ImGuiRendererShutdown releases the texture and must run while the renderer still exists, since
 * SDL frees a renderer's textures along with it.
 */
#include "samples/imgui_sdl_renderer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstddef>

namespace samples {

namespace {

// Borrowed from the caller and not destroyed here; null means drawing is off.
SDL_Renderer* target = nullptr;
SDL_Texture* fontTexture = nullptr;

}  // namespace

bool ImGuiRendererInit(SDL_Renderer* renderer) {
    // A second call first drops the texture of the call before, so it does not leak.
    ImGuiRendererShutdown();
    if (!renderer) return false;
    target = renderer;
    ImGuiIO& io = ImGui::GetIO();
    // Promises that the drawing adds cmd.VtxOffset, which lets ImGui put more than 65536 vertices
    // in a list with 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // RGBA bytes in memory are ABGR8888 on little-endian machines: RGBA32 names that.
    fontTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!fontTexture) return false;
    SDL_UpdateTexture(fontTexture, nullptr, pixels, 4 * w);
    SDL_SetTextureBlendMode(fontTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(fontTexture, SDL_ScaleModeLinear);
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture));
    return true;
}

void ImGuiRendererShutdown() {
    if (fontTexture) SDL_DestroyTexture(fontTexture);
    fontTexture = nullptr;
    target = nullptr;
    // The ImGui context may be gone already, and GetIO needs one.
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

void ImGuiRenderDrawData(const ImDrawData* data) {
    if (!target || !data || data->CmdListsCount == 0) return;
    const ImVec2 origin = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // Less the origin and times the scale, ImGui's display coordinates become framebuffer
            // pixels: with origin 0 and scale 2, 10 .. 110 becomes 20 .. 220.
            const float x1 = (cmd.ClipRect.x - origin.x) * scale.x, y1 = (cmd.ClipRect.y - origin.y) * scale.y;
            const float x2 = (cmd.ClipRect.z - origin.x) * scale.x, y2 = (cmd.ClipRect.w - origin.y) * scale.y;
            if (x2 <= x1 || y2 <= y1) continue;
            const SDL_Rect clip{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                                static_cast<int>(y2 - y1)};
            SDL_RenderSetClipRect(target, &clip);
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            const auto* xy = reinterpret_cast<const float*>(reinterpret_cast<const char*>(first) + offsetof(ImDrawVert, pos));
            const auto* uv = reinterpret_cast<const float*>(reinterpret_cast<const char*>(first) + offsetof(ImDrawVert, uv));
            // ImGui packs a colour as the bytes R, G, B, A: SDL_Color's layout.
            const auto* colour = reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(first) + offsetof(ImDrawVert, col));
            // The three pointers walk the same interleaved vertices, so each has the stride of a
            // whole ImDrawVert. The vertex count is what remains past the offset: 1000 vertices
            // with offset 600 leave 400.
            SDL_RenderGeometryRaw(target, static_cast<SDL_Texture*>(cmd.GetTexID()), xy, sizeof(ImDrawVert), colour,
                                  sizeof(ImDrawVert), uv, sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                  indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    SDL_RenderSetClipRect(target, nullptr);
}

}  // namespace samples
