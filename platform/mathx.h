#pragma once
/// @file
/// Degree-based trigonometry and the process-wide random source.

#include <algorithm>
#include <cstdint>

namespace platform {

/// f clamped to 0..1; NaN, which a plain clamp lets through, gives `ifNaN`
/// (0 unless a caller names another value).
inline float Clamp01(float f, float ifNaN = 0.0f) { return f == f ? std::clamp(f, 0.0f, 1.0f) : ifNaN; }

///@{
/// Sine and cosine of an angle in degrees.
double Sin(double degrees);
double Cos(double degrees);
///@}
/// Angle of the vector (x, y) in degrees, in (-180, 180]; ATan2(0, 0) is 0.
double ATan2(double y, double x);

/// A uniform real in [a, b). The sequence is the same on every run unless
/// SeedRnd picks another one.
double Rnd(double a, double b);
/// Starts the sequence of Rnd afresh from the seed.
void SeedRnd(uint64_t seed);

}  // namespace platform
