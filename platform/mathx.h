#pragma once
/// @file
/// Degree-based trigonometry and the process-wide random source.

#include <cstdint>

namespace platform {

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
