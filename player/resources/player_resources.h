#pragma once
// The player's resources: menu 102, accelerator table 103, icon 101 and the emblem "DATA" 110.

// Registers them with the window layer and the resource table; once per program, before the
// show window is made. Calling it again does nothing.
void register_player_resources();
