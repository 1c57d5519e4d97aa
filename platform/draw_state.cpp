/*
 * Keeps one process-wide set of drawing settings, which DrawText reads through CurrentDrawState.
 * Setters overwrite the shared object and getters copy fields out, so a value stays in force until
 * it is set again or ResetDrawState runs. Only alpha is range-checked; the other settings are
 * stored as given.
 */
#include <algorithm>

#include "platform/draw.h"
#include "platform/mathx.h"

namespace platform {

namespace {
DrawState state;
}

void ResetDrawState() { state = DrawState{}; }
// This is the live object: a reference held across a setter call shows the new values.
const DrawState& CurrentDrawState() { return state; }

void SetColor(int r, int g, int b) { state.red = r; state.green = g; state.blue = b; }
void GetColor(int& r, int& g, int& b) { r = state.red; g = state.green; b = state.blue; }

void SetAlpha(float alpha) {
    state.alpha = Clamp01(alpha, 1.0f);  // an unreadable alpha is taken as opaque
}
float GetAlpha() { return state.alpha; }

void SetBlend(int mode) { state.blend = mode; }
int GetBlend() { return state.blend; }

void SetRotation(float degrees) { state.rotation = degrees; }
float GetRotation() { return state.rotation; }

void SetScale(float x, float y) { state.scaleX = x; state.scaleY = y; }
void GetScale(float& x, float& y) { x = state.scaleX; y = state.scaleY; }

void SetOrigin(float x, float y) { state.originX = x; state.originY = y; }
void GetOrigin(float& x, float& y) { x = state.originX; y = state.originY; }

void SetClsColor(int r, int g, int b) { state.clsRed = r; state.clsGreen = g; state.clsBlue = b; }
void GetClsColor(int& r, int& g, int& b) { r = state.clsRed; g = state.clsGreen; b = state.clsBlue; }

}  // namespace platform
