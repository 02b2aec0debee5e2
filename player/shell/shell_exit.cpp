/*
 * Puts exit codes into words and winds the program down in a fixed order. exit_program releases
 * the display and windows, tells the sound player to stop, writes a line to standard error and may
 * then show a box. It hands the code back to its caller and does not end the process itself.
 * run_child_and_wait stands apart and starts another program.
 */
#include "player/shell/shell_exit.h"

#include <cstdio>

#include "common/sound_link.h"
#include "platform/core/process.h"
#include "platform/ui/message_box.h"
#include "platform/window/window.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/startup/startup_state.h"

// Codes 1 to 9 get the DirectDraw text, higher ones just their number, and anything below 1 an
// empty string.
std::string error_box_text(int code) {
    if (code < 1) return "";
    char text[1024];
    if (code <= 9)
        std::snprintf(text, sizeof text,
                      "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code %i",
                      code);
    else
        std::snprintf(text, sizeof text, "Exit Code %i", code);
    return std::string(text) + "\n";
}

// The code comes back unchanged whether or not a box appeared, so a caller can return it directly.
int report_error(int code) {
    // Never a box over a full-screen show or inside the display settings.
    if (display::state().full_screen || startup::state().start_mode == StartMode::Preview ||
        code < 1)
        return code;
    message_box(0, error_box_text(code).c_str(), product_caption, MB_OK | MB_ICONSTOP);
    return code;
}

std::string exit_reason(int code) {
    switch (code) {
        case exit_no_playlist:
            return "the playlist cannot be started";
        case exit_no_movie:
            return "the current movie cannot be loaded";
        case exit_unknown_switch:
            return "unknown switch (cfxplayer --help lists them)";
        case exit_no_show_window:
            return "the show window cannot be created";
        case exit_no_saver_window:
            return "the screen-saver window cannot be created";
        case exit_windowed_frame_failed:
            return "a frame of the windowed show failed";
        case exit_password_request:
            return "a password request (switch a) has nothing to do here";
        case exit_no_windowed_display:
            return "no display could be set up for the windowed show";
        case exit_no_saver_display:
            return "no display could be set up for the screen saver";
        case exit_no_preview_parent:
            return "the preview needs the id of an existing window (switch p)";
        case exit_no_preview_window:
            return "the preview window cannot be created";
        case exit_no_preview_display:
            return "no display could be set up for the preview";
        case exit_saver_frame_failed:
            return "a frame of the screen saver or the preview failed";
        default:
            // An empty answer lets exit_line fall back to "failed".
            return "";
    }
}

// A normal exit gives an empty line, so nothing is printed. An empty reason gives, for example,
// "cfxplayer: exit 42: failed".
std::string exit_line(int code, const std::string& reason) {
    if (code == exit_normal) return "";
    return "cfxplayer: exit " + std::to_string(code) + ": " + (reason.empty() ? "failed" : reason) +
           "\n";
}

int exit_program(int code, bool show_box, const std::string& reason) {
    // The display goes first because it draws into the windows destroyed next.
    release_display();
    // A show ended by a signal still has its windows; they go as at the normal end, so that no
    // socket or description of them stays behind.
    destroy_all_windows();
    post_to_sound_player(sound_stop_message);
    // Whoever started the program, a desktop or a script, may never see the box: the line on
    // standard error says the same in words.
    std::fputs(exit_line(code, reason.empty() ? exit_reason(code) : reason).c_str(), stderr);
    // The box comes last because it can wait for the user; by then the display is released and the
    // sound player has been sent its stop message.
    if (show_box) report_error(code);
    return code;
}

// True says only that the program started. A limit of 0 means no wait at all, and the result of a
// timed wait is not passed on, so the child may still be running on return.
bool run_child_and_wait(const std::string& command_line, uint32_t time_limit_ms) {
    Process process;
    if (!start_process(split_command_line(command_line), &process)) return false;
    if (time_limit_ms != 0) wait_process(process, time_limit_ms);
    close_process(process);
    return true;
}
