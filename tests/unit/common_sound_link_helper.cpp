// A stand-in for the sound player in the sound-link tests: it makes the sound window and stays
// until told to quit (or half a minute passed, so that a failed test leaves nothing behind).
//
//   <helper> serve    stands in for a generator that was already running
//   cfxsound [words]  started by the code under test (the helper linked in as "cfxsound"): also
//                     writes its words to "started" beside itself

#include <cstdio>
#include <cstring>
#include <string>

#include "common/sound_link.h"
#include "platform/window/message_queue.h"

namespace {

LResult stand_in_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == sound_quit_message || message == WM_TIMER) {
        post_quit_message(0);
        return 0;
    }
    return def_window_proc(window, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
    if (!(argc == 2 && std::strcmp(argv[1], "serve") == 0)) {
        std::string path = argv[0];
        std::string record = path.substr(0, path.rfind('/') + 1) + "started";
        FILE* file = std::fopen(record.c_str(), "a");
        if (!file) return 2;
        std::fprintf(file, "%s", path.c_str());
        for (int i = 1; i < argc; ++i)
            std::fprintf(file, " %s", argv[i]);
        std::fprintf(file, "\n");
        std::fclose(file);
    }
    WindowClass window_class;
    window_class.procedure = stand_in_procedure;
    window_class.class_name = sound_window_class;
    if (!register_class(window_class)) return 1;
    WindowHandle window =
        create_window(0, sound_window_class, sound_window_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 100, 100, 0, 0, nullptr);
    if (!window || !set_timer(window, 1, 30000)) return 1;
    Message message;
    while (get_message(&message, 0, 0, 0) > 0)
        dispatch_message(&message);
    return 0;
}
