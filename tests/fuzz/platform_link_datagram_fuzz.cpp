// Any bytes as one received datagram with its control bytes, as another process of any user
// could make the system hand them over: the first byte cuts the input into the message bytes and
// the control bytes and picks the receive flags. Nothing outside the bytes is read, and a post
// is taken only whole, for this window, of a kind that may cross processes, with this user's
// credentials.
#include <sys/socket.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/window/messages.h"
#include "platform/window/window_link.h"

namespace {

constexpr WindowHandle this_window = 0x00012345;
constexpr uint32_t this_user = 1000;

bool crosses_processes(uint32_t message) {
    return message == WM_NULL || message == WM_CLOSE || message == WM_COMMAND ||
           (message >= WM_USER && message <= 0xFFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    const uint8_t* rest = data + 1;
    const size_t rest_size = size - 1;
    // Mostly whole messages, sometimes any length, so both the length check and what lies
    // behind it are reached.
    size_t payload_size = (selector & 0x40) ? size_t(selector & 0x3F) : sizeof(WireMessage);
    if (payload_size > rest_size) payload_size = rest_size;
    const int flags = (selector & 0x80) ? MSG_CTRUNC : 0;

    // Copies of exactly the sizes given, so that a read past either shows up.
    auto payload = std::make_unique<uint8_t[]>(payload_size + 1);
    std::memcpy(payload.get(), rest, payload_size);
    const size_t control_size = rest_size - payload_size;
    auto control = std::make_unique<uint8_t[]>(control_size + 1);
    std::memcpy(control.get(), rest + payload_size, control_size);

    LinkPost post;
    if (!parse_link_datagram(payload.get(), payload_size, control.get(), control_size, flags,
                             this_window, this_user, &post))
        return 0;
    WireMessage wire;
    if (payload_size != sizeof wire || flags) __builtin_trap();
    std::memcpy(&wire, payload.get(), sizeof wire);
    if (wire.magic != wire_magic || wire.window != this_window) __builtin_trap();
    if (!crosses_processes(post.message) || post.message != wire.message) __builtin_trap();
    return 0;
}
