#include "platform/mathx.h"

#include <cmath>

namespace platform {

namespace {
constexpr double DEG_TO_RAD = 3.14159265358979323846 / 180.0;
constexpr double RAD_TO_DEG = 180.0 / 3.14159265358979323846;

// xorshift64*: small, fast and the same everywhere, unlike the standard
// distributions whose output is left to each library.
uint64_t rngState = 0x2545F4914F6CDD1DULL;

uint64_t NextRandom() {
    rngState ^= rngState >> 12;
    rngState ^= rngState << 25;
    rngState ^= rngState >> 27;
    return rngState * 0x2545F4914F6CDD1DULL;
}
}  // namespace

double Sin(double degrees) { return std::sin(degrees * DEG_TO_RAD); }
double Cos(double degrees) { return std::cos(degrees * DEG_TO_RAD); }

double ATan2(double y, double x) {
    if (y == 0.0 && x == 0.0) return 0.0;  // also for negative zeros
    double degrees = std::atan2(y, x) * RAD_TO_DEG;
    return degrees == -180.0 ? 180.0 : degrees;  // atan2(-0, x < 0) gives -pi
}

double Rnd(double a, double b) {
    double unit = static_cast<double>(NextRandom() >> 11) * 0x1.0p-53;  // [0, 1)
    double r = a + (b - a) * unit;
    return r < b ? r : a;  // rounding must not reach b
}

void SeedRnd(uint64_t seed) {
    rngState = seed ? seed : 0x2545F4914F6CDD1DULL;  // zero would stick at zero
}

}  // namespace platform
