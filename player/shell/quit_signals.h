#pragma once
// A screen saver here is ended by a signal: SIGTERM, SIGINT and SIGHUP end the show the way
// WM_QUIT does, so the loop ends normally and the settings are saved on the way out.

// Installs the handlers. The handler only writes a byte to a pipe (all a signal handler may
// safely do); a small thread of its own reads it and posts WM_QUIT to the program's queue.
// Call before anything else installs handlers for these signals. False when the pipe or the
// thread cannot be had (the signals then end the program at once, as by default).
bool install_quit_signals();
