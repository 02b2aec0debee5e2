#include "player/shell/shell_exit.h"

#include <cstdio>

#include "common/sound_link.h"
#include "platform/core/process.h"
#include "platform/sdl/message_box.h"
#include "player/display/display_device.h"
#include "player/startup/startup_state.h"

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

int report_error(int code) {
    // Never a box over a full-screen show or inside the display settings.
    if (full_screen || start_mode == StartMode::Preview || code < 1) return code;
    message_box(0, error_box_text(code).c_str(), product_caption, MB_OK | MB_ICONSTOP);
    return code;
}

int exit_program(int code, bool show_box) {
    release_display();
    post_to_sound_player(sound_stop_message);
    if (show_box) report_error(code);
    return code;
}

bool run_child_and_wait(const std::string& command_line, uint32_t time_limit_ms) {
    Process process;
    if (!start_process(split_command_line(command_line), &process)) return false;
    if (time_limit_ms != 0) wait_process(process, time_limit_ms);
    close_process(process);
    return true;
}
