// Apart from the globals, so that modules reading only the start-up state do not pull in the
// message box.
#include <cstdio>

#include "platform/window/message_box.h"
#include "player/shell/shell_globals.h"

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
    // No box over a full-screen show or inside the display settings.
    if (full_screen || start_mode == StartMode::Preview || code < 1) return code;
    message_box(0, error_box_text(code).c_str(), product_caption, MB_OK | MB_ICONSTOP);
    return code;
}
