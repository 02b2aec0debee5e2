#pragma once
// The single way out of the player, its one error box, and the child processes it waits for.

#include <cstdint>
#include <string>

// The exit codes of the player.
constexpr int exit_normal = 0;
constexpr int exit_no_playlist = 10;
constexpr int exit_no_movie = 11;
constexpr int exit_unknown_switch = 12;
constexpr int exit_no_show_window = 13;
constexpr int exit_no_saver_window = 14;
constexpr int exit_windowed_frame_failed = 15;
constexpr int exit_password_request = 21;
constexpr int exit_no_windowed_display = 22;
constexpr int exit_no_saver_display = 23;
constexpr int exit_no_preview_parent = 24;
constexpr int exit_no_preview_window = 25;
constexpr int exit_no_preview_display = 26;
constexpr int exit_saver_frame_failed = 27;

// The text of the exit-code box for the code, ending with a line feed; "" for codes below 1.
std::string error_box_text(int code);

// Shows the exit-code box (no owner, the product caption, the stop sign, one OK button) unless
// the show is full screen or a preview, or the code is below 1. Returns the code.
int report_error(int code);

// What failed, in words, for a code that ends the program; "" for 0 and codes it does not know.
std::string exit_reason(int code);

// The line on standard error for a code that ends the program: "cfxplayer: exit 11: " and the
// reason, ending with a line feed; "" for 0.
std::string exit_line(int code, const std::string& reason);

// Releases the display and every surface, destroys the windows still there, posts the stop
// message to the sound player (when one was found), writes the exit line (with the reason given,
// else exit_reason) and, with show_box, reports the code. Returns the code, which becomes the exit
// code.
int exit_program(int code, bool show_box, const std::string& reason = {});

// Starts the command line (split at white space, no shell) and waits until it ends or the limit
// passes (wait_forever: no limit; 0: no wait). False when it cannot be started.
bool run_child_and_wait(const std::string& command_line, uint32_t time_limit_ms);
