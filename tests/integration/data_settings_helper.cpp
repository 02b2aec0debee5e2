// A preview player in miniature for the registration tests: a process of its own that reads the
// settings of a pack, registers a window in them and reports what it is told.
//
//   preview <pack> <reply-to>  registers its window, posts WM_APP+10 (lparam: its window) to
//                              reply-to, then answers WM_APP+1 by reloading the settings
//                              (WM_APP+11, wparam: effects_level, lparam: its window) and
//                              WM_APP+2 with WM_APP+12; WM_APP+4 unregisters (WM_APP+13) and ends
//   register <pack>            registers a window and ends without unregistering it
// Handles are given as 8 hex digits. Exit code 0 means the mode ran to its end.

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/folders.h"
#include "platform/core/program.h"
#include "platform/window/message_queue.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"

namespace {

LResult helper_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

WindowHandle start_preview(const char* pack) {
    set_program_path_for_testing(std::string(pack) + "/1/cfxplayer");
    load_settings();
    WindowClass window_class;
    window_class.procedure = helper_procedure;
    window_class.class_name = "cfx data helper";
    if (!register_class(window_class)) return 0;
    WindowHandle window = create_window(0, "cfx data helper", "preview", WS_OVERLAPPEDWINDOW, 0, 0,
                                        10, 10, 0, 0, nullptr);
    if (!window || !register_player_window(int32_t(window))) return 0;
    return window;
}

int preview(const char* pack, WindowHandle reply_to) {
    WindowHandle window = start_preview(pack);
    if (!window) return 2;
    const LParam me = LParam(window);
    if (!post_message(reply_to, WM_APP + 10, 0, me)) return 3;
    Message message;
    while (get_message(&message, 0, 0, 0) > 0) {
        switch (message.message) {
            case WM_APP + 1:
                reload_settings_if_changed();
                post_message(reply_to, WM_APP + 11, WParam(data::state().settings.effects_level),
                             me);
                break;
            case WM_APP + 2:
                post_message(reply_to, WM_APP + 12, 0, me);
                break;
            case WM_APP + 4:
                if (!unregister_player_window(int32_t(window))) return 4;
                post_message(reply_to, WM_APP + 13, 0, me);
                return 0;
            default:
                dispatch_message(&message);
        }
    }
    return 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "preview") == 0) {
        return preview(argv[2], WindowHandle(std::strtoul(argv[3], nullptr, 16)));
    }
    if (argc == 3 && std::strcmp(argv[1], "register") == 0) {
        return start_preview(argv[2]) ? 0 : 2;
    }
    return 1;
}
