/*
 * Builds link datagrams and their control data in plain byte vectors and checks which ones
 * parse_link_datagram accepts, without opening a socket. The helpers produce a matching payload
 * and a credentials header by default, and their arguments spoil one property at a time. Both
 * tests go through parse, which fixes the expected window and user. The first test pins the
 * accepted form that the refusal table in the second departs from.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/window_link.h"

namespace {

constexpr WindowHandle target = 0x00012345;
constexpr uint32_t user = 1000;

std::vector<uint8_t> payload(uint32_t magic = wire_magic, uint32_t window = target,
                             uint32_t message = WM_APP + 3) {
    // The 64-bit value has different upper and lower halves, so losing either would show; -5
    // travels as 0xFFFFFFFFFFFFFFFB and must come back negative.
    WireMessage wire{magic, window, message, 0, 0x1122334455667788ull, uint64_t(-5)};
    std::vector<uint8_t> bytes(sizeof wire);
    std::memcpy(bytes.data(), &wire, sizeof wire);
    return bytes;
}

// One control header as the system lays it out, with its length field set to claimed_length
// (0: the true one).
void add_header(std::vector<uint8_t>& control, int level, int type, const void* data, size_t size,
                size_t claimed_length = 0) {
    // CMSG_SPACE includes the padding after the data, so a header appended next starts aligned.
    // The block keeps this size whatever claimed_length says, which lets a test claim more or less
    // than is there.
    std::vector<uint8_t> block(CMSG_SPACE(size), 0);
    cmsghdr header{};
    header.cmsg_len = claimed_length ? claimed_length : CMSG_LEN(size);
    header.cmsg_level = level;
    header.cmsg_type = type;
    std::memcpy(block.data(), &header, sizeof header);
    // CMSG_LEN(0) is the offset of the data: the header plus any alignment padding.
    std::memcpy(block.data() + CMSG_LEN(0), data, size);
    control.insert(control.end(), block.begin(), block.end());
}

std::vector<uint8_t> credentials(uint32_t uid, size_t claimed_length = 0) {
    // Only the uid is compared against an expected value passed by parse; the pid 42 and gid 100
    // are arbitrary.
    ucred who{42, uid, 100};
    std::vector<uint8_t> control;
    add_header(control, SOL_SOCKET, SCM_CREDENTIALS, &who, sizeof who, claimed_length);
    return control;
}

bool parse(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& control, int flags = 0,
           LinkPost* post = nullptr) {
    // Takes the result when the caller only wants the verdict.
    LinkPost ignored;
    return parse_link_datagram(bytes.data(), bytes.size(), control.data(), control.size(), flags,
                               target, user, post ? post : &ignored);
}

TEST(LinkDatagram, AWholePostOfTheUserIsTakenWithItsParameters) {
    LinkPost post;
    // Stops the test on refusal, since the fields checked below would then mean nothing.
    ASSERT_TRUE(parse(payload(), credentials(user), 0, &post));
    EXPECT_EQ(post.message, WM_APP + 3);
    EXPECT_EQ(post.wparam, WParam(0x1122334455667788ull));
    EXPECT_EQ(post.lparam, LParam(-5));

    // Credentials after a header of another kind are still found.
    std::vector<uint8_t> control;
    // Just a number in the buffer; no descriptor is opened or passed.
    int descriptor = 7;
    add_header(control, SOL_SOCKET, SCM_RIGHTS, &descriptor, sizeof descriptor);
    std::vector<uint8_t> creds = credentials(user);
    control.insert(control.end(), creds.begin(), creds.end());
    EXPECT_TRUE(parse(payload(), control));
}

TEST(LinkDatagram, EverythingElseIsRefused) {
    std::vector<uint8_t> longer = payload(), shorter = payload();
    longer.push_back(0);
    shorter.pop_back();
    std::vector<uint8_t> other_kind;
    int descriptor = 7;
    add_header(other_kind, SOL_SOCKET, SCM_RIGHTS, &descriptor, sizeof descriptor);
    const std::vector<uint8_t> good = credentials(user);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> control;
        int flags;
    };
    // Each row changes the payload, the control data or the flags and keeps the other two as in
    // the accepted post. On 64-bit Linux the good control block has 32 bytes and claims 28: the
    // rows claim 27, 4096 and 15 instead, or keep only the first 8 or 24 bytes.
    const Case cases[] = {
        {"one byte longer", longer, good, 0},
        {"one byte shorter", shorter, good, 0},
        {"empty", {}, good, 0},
        {"foreign magic", payload(0x12345678), good, 0},
        {"for another window", payload(wire_magic, target + 1), good, 0},
        {"a message with pointers", payload(wire_magic, target, WM_SETTEXT), good, 0},
        {"cut by the system", payload(), good, MSG_TRUNC},
        {"control cut by the system", payload(), good, MSG_CTRUNC},
        {"another user", payload(), credentials(user + 1), 0},
        {"no credentials", payload(), {}, 0},
        {"only another kind of header", payload(), other_kind, 0},
        {"credentials cut short", payload(), credentials(user, CMSG_LEN(sizeof(ucred)) - 1), 0},
        {"a length past the buffer", payload(), credentials(user, 4096), 0},
        {"a length below a header", payload(), credentials(user, sizeof(cmsghdr) - 1), 0},
        {"half a header", payload(),
         std::vector<uint8_t>(good.begin(), good.begin() + sizeof(cmsghdr) / 2), 0},
        {"credentials without their data", payload(),
         std::vector<uint8_t>(good.begin(), good.begin() + CMSG_LEN(sizeof(ucred)) - 4), 0},
        {"far more control than a reader receives", payload(), std::vector<uint8_t>(4096, 0), 0},
    };
    // EXPECT lets the remaining rows run after a failure, and the label tells which row was
    // wrongly accepted.
    for (const Case& c : cases)
        EXPECT_FALSE(parse(c.bytes, c.control, c.flags)) << c.what;
}

}  // namespace
