#pragma once
// The fields of a zone or body file, read one at a time by a loader that
// refuses damage. Reads past the end of a stream deliver zeros, which a
// loader would take for real values (a list read on zeros never meets its
// -1), and a float that is not finite would spread NaN from the masses it
// is loaded into to every mass they touch. So would a float so large that
// the step's squares overflow (a distance of infinity times a direction of
// 0 is NaN): every float of a file lies within +-MAX_FILE_NUMBER. Any of
// these throws DamagedFile, and the loader gives none.

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace kinetra::detail {

struct DamagedFile {};

// A billion world units: float steps there are 64 units apart, far past any
// world, and products of two such numbers squared (a scaled vertex's
// distance) stay below the float limit.
constexpr float MAX_FILE_NUMBER = 1.0e9f;

// The largest stiffness a body file may give a constraint (see ReadConstraints).
constexpr float MAX_STIFFNESS = 2.0f;

// Whether a loader takes the number; false for NaN.
inline bool InFileRange(float v) { return std::fabs(v) <= MAX_FILE_NUMBER; }

class FieldReader {
public:
    explicit FieldReader(platform::TStream& s) : s_(s) {}

    platform::TStream& Stream() { return s_; }
    int64_t Remaining() { return s_.Remaining(); }

    int32_t Int() {
        Need(4);
        return platform::ReadInt(s_);
    }
    float Float() {
        Need(4);
        const float v = platform::ReadFloat(s_);
        if (!InFileRange(v)) throw DamagedFile{};
        return v;
    }
    int Byte() {
        Need(1);
        return platform::ReadByte(s_);
    }
    std::string Text(int n) {
        Need(n);
        return platform::ReadText(s_, n);
    }
    // A line that the end of the file cuts is the line; the field after it
    // then finds the end.
    std::string Line() { return platform::ReadLine(s_); }

private:
    void Need(int64_t n) {
        if (s_.Remaining() < n) throw DamagedFile{};
    }

    platform::TStream& s_;
};

}  // namespace kinetra::detail
