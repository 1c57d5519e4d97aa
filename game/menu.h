#pragma once
// The mode menu shown before the game.

namespace dustrunner {

// Shows the mode menu, opens the chosen full-screen display and returns the
// display scale (screen width / 1024); 0 when no display could be opened or
// the player closed the menu window.
float ChooseGraphicsMode();

}  // namespace dustrunner
