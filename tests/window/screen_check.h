#pragma once
// Judges a screenshot of the real game window: does it show the level?
// The game draws a logical 1024 x 768 screen letterboxed into the display,
// so the judge maps game pixels onto the shot the same way.

#include <string>

class TImage;

namespace window_check {

struct ScreenReport {
    int distinctColours = 0;    // over the whole shot
    double litShare = 0;        // share of non-black pixels inside the game's area
    double entryYellow = 0;     // share of yellow pixels inside the entry rectangle
    std::string problem;        // empty when the shot shows the level
};

// The game's screen is 1024 x 768 (mode 3) with the view at its start:
// centred on world (1024, 768), zoom 0.5.
ScreenReport JudgeScreen(const TImage& shot);

}  // namespace window_check
