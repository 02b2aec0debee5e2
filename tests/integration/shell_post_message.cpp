// Posts one message to a window of another copy of the program, as the dialogs do to a running
// preview. Usage: shell_post_message <window handle> <message>; exit 0 when the post went out.
#include <cstdio>
#include <cstdlib>

#include "platform/window/message_queue.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shell_post_message <window> <message>\n");
        return 2;
    }
    const auto window = WindowHandle(std::strtoul(argv[1], nullptr, 10));
    const auto message = uint32_t(std::strtoul(argv[2], nullptr, 10));
    return post_message(window, message, 0, 0) ? 0 : 1;
}
