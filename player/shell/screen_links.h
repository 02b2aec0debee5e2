#pragma once
// Joins the display code to the on-screen window layer: DirectDraw draws into the windows'
// framebuffers and takes the screen through the window layer's full screen, and the display
// set-up places, sizes and gives menus to the show window through it.

// Installs both links for the life of the program. Call after open_screen.
void install_screen_links();
