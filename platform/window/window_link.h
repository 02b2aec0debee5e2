#pragma once
// How windows of different processes reach one another: each window owns a Unix datagram socket
// named after its handle in a folder private to the user, next to a small file telling its class
// and title. A post is one datagram, sent without waiting; the receiving program's reader thread
// moves datagrams into its queue at once, since the kernel keeps only a few per socket. Only
// datagrams from the same user are taken.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/window_state.h"

// One posted message on the wire (little-endian, as the machine is).
struct WireMessage {
    uint32_t magic;
    uint32_t window;
    uint32_t message;
    uint32_t reserved;
    uint64_t wparam;
    uint64_t lparam;
};
static_assert(sizeof(WireMessage) == 32);
constexpr uint32_t wire_magic = 0x4D584643;  // "CFXM"

// A window's description file: its class, its title and whether it is a top-level window,
// each text preceded by its length. Another process of the user may have written it, so it is
// taken only when it parses exactly to its end.
struct Description {
    std::string class_name;
    std::string title;
    bool top_level = false;
};
std::string encode_description(const std::string& class_name, const std::string& title,
                               bool top_level);
bool parse_description(const std::string& bytes, Description* out);

// What a datagram received for a window asks of it.
struct LinkPost {
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
};

// Checks one datagram as the reader received it: its bytes, the control bytes the system added
// and the receive flags. True, with the post, when it is whole, addressed to the window, of a
// kind that may cross processes, and its credentials name the user. The control headers are
// walked within control_size, so forged lengths read nothing outside it.
bool parse_link_datagram(const uint8_t* payload, size_t payload_size, const uint8_t* control,
                         size_t control_size, int flags, WindowHandle window, uint32_t user,
                         LinkPost* post);

// The private folder, ending with '/': $XDG_RUNTIME_DIR/cfx9pack/, or /tmp/cfx9pack-<uid>/ ($TMPDIR
// for /tmp when set) when the runtime folder is not set. Made with mode 0700 when missing; "" when
// it is not a real folder of this user closed to everybody else. When /tmp/cfx9pack-<uid> was made
// by somebody else, a fresh private folder /tmp/cfx9pack-<uid>-XXXXXX is taken instead, its name
// kept in $HOME/.cache/cfx9pack-link-folder for the user's other processes.
std::string message_folder();

// The socket of the window inside the folder ("" when the folder is unusable).
std::string window_socket_path(WindowHandle window);

// Gives the window its socket and description file; false leaves it reachable only from here.
// Called without the mutex; stores the socket in the record and starts the reader when needed.
bool link_window(WindowState& state, WindowHandle window);

// True when other processes can post to the window: it has its socket in the folder.
bool window_linked(WindowHandle window);

// Rewrites the description file after a title change (top-level windows only).
void relink_window_text(WindowHandle window, const std::string& class_name,
                        const std::string& title, bool top_level);

// Removes the socket and the description of a window that is gone; closes the socket.
void unlink_window(WindowHandle window, int socket_fd);

bool post_to_other_process(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
bool other_process_window_alive(WindowHandle window);
WindowHandle find_other_process_window(const char* class_name, const char* title);
bool other_process_window_text(WindowHandle window, std::string* title);

// After fork: the child owns none of the parent's windows; their sockets are closed, not removed.
void forget_links_after_fork(WindowState& state);
