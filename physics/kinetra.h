#pragma once
/// @file
/// Library start-up.

/// Allocates the collision-event hook id and sets up the event state (empty
/// queue and pair index, posting mode MODE_UPDATE). Call once at start-up;
/// later calls change nothing, so callbacks registered on the id stay.
void KinetraInit();
