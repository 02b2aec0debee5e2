/*
 * Here the tests check window messages that cross from one process to another through a Unix
 * datagram socket per window, kept in a folder private to the user. The fixture points
 * XDG_RUNTIME_DIR at a temporary folder before it creates the receiving window, because creating
 * the window is what makes the folder and socket. Helper programs or forked children then post to
 * that window by its handle, and the test takes what arrives from its own queue. Helpers report
 * handles, counts and timings as a line of text on a pipe, which also tells the test how far they
 * have got.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_link.h"
#include "tests/support/piped_process.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uid_t nobody_uid = 65534;
constexpr gid_t nobody_gid = 65534;

// Leaves each message to the default handling, so what the tests see comes from the queue and not
// from a procedure's side effects.
LResult plain_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

// The helper program with these words, running with its standard output on a pipe of ours.
class Helper : public PipedProcess {
  public:
    explicit Helper(const std::vector<std::string>& words)
        : PipedProcess(PLATFORM_WINDOW_HELPER, words) {}
};

// Pads to eight lower-case digits, so 0x1a2b becomes "00001a2b". The socket's file name has
// exactly this form, and the helpers get the handle on their command line in it too.
std::string hex(WindowHandle window) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", window);
    return text;
}

// Conversion stops at the first character that is no hex digit and gives 0 when there is none, so
// an empty line from a helper turns into "no window", which the callers assert against.
WindowHandle parse_hex(const std::string& text) {
    return WindowHandle(std::strtoul(text.c_str(), nullptr, 16));
}

class WindowLink : public ::testing::Test {
  protected:
    // The variable has to be set before create_window, or the socket would land in the folder of
    // the real session.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        WindowClass window_class;
        window_class.procedure = plain_procedure;
        // When several tests share a process the class is already registered and this call is
        // refused; the result is ignored because the earlier registration serves as well.
        window_class.class_name = "cfx link test";
        register_class(window_class);
        window = create_window(0, "cfx link test", "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0,
                               0, nullptr);
        ASSERT_TRUE(window);
        // Guards every wait below: a message that never comes fails the test instead of hanging.
        ASSERT_TRUE(set_timer(window, guard_timer, 20000));
    }
    // Runs before the fixture's members are destroyed, so the temporary folder still exists while
    // the window goes.
    void TearDown() override { destroy_window(window); }

    // The next message other than WM_NULL; WM_TIMER of the guard means nothing came.
    Message next_message() {
        Message message;
        // A return of 0 (quit) or -1 (error) ends the loop as well, so a caller has to check the
        // message number before it trusts the other fields.
        while (get_message(&message, 0, 0, 0) == 1 && message.message == WM_NULL) {
        }
        return message;
    }

    // Ends in a slash, as message_folder() does, so a file name can be appended directly.
    std::string folder() const { return runtime.path() + "/cfx9pack/"; }

    // Setting a timer with this id again starts its 20 seconds anew, which the flood test uses to
    // stretch the guard.
    static constexpr uintptr_t guard_timer = 77;
    TempFolder runtime;
    WindowHandle window = 0;
};

TEST_F(WindowLink, TheFolderIsPrivateToTheUser) {
    // lstat does not follow links, so a link standing in for the folder or the socket would show
    // up as a link here.
    struct stat info {};
    ASSERT_EQ(lstat(folder().c_str(), &info), 0) << "made for the first window";
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(window_socket_path(window).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(window_socket_path(window), folder() + hex(window));

    // Folders that are not the user's own real, closed folder are never used.
    TempFolder other;
    // The environment is read again at each call of message_folder(), so the changes below take
    // effect within the running process.
    setenv("XDG_RUNTIME_DIR", other.path().c_str(), 1);
    std::string own = other.path() + "/cfx9pack";
    mkdir(own.c_str(), 0755);
    // mkdir's mode is reduced by the umask: under 077 the folder would come out as 0700 and be
    // accepted. chmod sets 0755 exactly.
    chmod(own.c_str(), 0755);
    EXPECT_EQ(message_folder(), "") << "open to others";
    rmdir(own.c_str());
    // The target is itself the user's own folder with mode 0700, so being reached through a link
    // is the one thing left to refuse.
    mkdir((other.path() + "/elsewhere").c_str(), 0700);
    symlink((other.path() + "/elsewhere").c_str(), own.c_str());
    EXPECT_EQ(message_folder(), "") << "a link";
    unlink(own.c_str());
    EXPECT_EQ(message_folder(), own + "/") << "made when missing";

    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    // The user id in the name keeps users who share /tmp apart: user 1000 gets
    // /tmp/cfx9pack-1000/.
    std::string fallback = "/tmp/cfx9pack-" + std::to_string(geteuid()) + "/";
    EXPECT_EQ(message_folder(), fallback);
    setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(message_folder(), fallback) << "a relative runtime folder counts as none";
}

// Without a runtime folder, a /tmp folder of the user's name that somebody else made or opened is
// never used: the user's processes share a fresh private one, recorded in the user's cache.
TEST(LinkFolder, AnotherUsersFolderInTmpIsReplacedByAPrivateOneAllProcessesShare) {
    TempFolder tmp, home;
    const char* own_home = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved_home = own_home ? own_home : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // The record of the replacement folder is kept below HOME, so a temporary one keeps the test
    // out of the user's real cache.
    setenv("HOME", home.path().c_str(), 1);
    const std::string usual = tmp.path() + "/cfx9pack-" + std::to_string(geteuid());
    const std::string record = home.path() + "/.cache/cfx9pack-link-folder";
    EXPECT_EQ(message_folder(), usual + "/") << "the user's own folder is the usual one";

    // The cases build on each other: each spoil first clears away what the one before left at the
    // usual path, so their order matters.
    struct Case {
        const char* what;
        void (*spoil)(const std::string& usual, const std::string& tmp);
    };
    const Case cases[] = {
        {"open to others",
         [](const std::string& u, const std::string&) { chmod(u.c_str(), 0755); }},
        {"a link",
         [](const std::string& u, const std::string& t) {
             rmdir(u.c_str());
             mkdir((t + "/mine").c_str(), 0700);
             symlink((t + "/mine").c_str(), u.c_str());
         }},
        {"another user's",
         [](const std::string& u, const std::string&) {
             unlink(u.c_str());
             mkdir(u.c_str(), 0700);
             // Giving a folder away takes root. Without it the folder is opened to everybody
             // instead, which must be refused just the same.
             if (chown(u.c_str(), nobody_uid, nobody_gid) != 0) chmod(u.c_str(), 0777);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(usual, tmp.path());
        // Without this the fresh folder recorded at the end of the previous case would be handed
        // back, and the case would not show that a new one gets made.
        unlink(record.c_str());
        std::string taken = message_folder();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The dash tells the replacement from the usual folder, which is followed by a
        // slash.
        ASSERT_EQ(taken.rfind(usual + "-", 0), 0u) << taken;
        struct stat info {};
        ASSERT_EQ(lstat(taken.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(message_folder(), taken) << "the recorded folder is shared";

        // Another process of the user finds the same folder.
        pid_t child = fork();
        // _exit skips destructors, so the child does not delete the temporary folders the parent
        // still uses.
        if (child == 0) _exit(message_folder() == taken ? 0 : 1);
        // If waitpid fails, -1 stays in place and does not read as a normal exit.
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // A recorded folder that went, or was opened, is replaced by a fresh one.
        chmod(taken.c_str(), 0755);
        std::string fresh = message_folder();
        EXPECT_NE(fresh, taken);
        EXPECT_EQ(fresh.rfind(usual + "-", 0), 0u) << fresh;
    }
    unsetenv("TMPDIR");
    setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(WindowLink, TwoProcessesFindEachOtherAndExchangePosts) {
    // The words are the mode, the class and title of the helper's window, and the window it is to
    // echo to.
    Helper helper({"serve", "cfx echo class", "Echo title", hex(window)});
    ASSERT_TRUE(helper.started());
    // Reading the handle also synchronises the two: the helper's window exists once its line is
    // here.
    WindowHandle echo = parse_hex(helper.line());
    ASSERT_NE(echo, 0u);
    EXPECT_EQ(window_process(echo), uint32_t(helper.pid()));

    EXPECT_EQ(find_window("cfx echo class", "Echo title"), echo);
    EXPECT_EQ(find_window("cfx echo class", nullptr), echo);
    EXPECT_EQ(find_window("cfx echo class", "Other title"), 0u);
    EXPECT_TRUE(is_window(echo));
    EXPECT_EQ(window_text(echo), "Echo title");

    // Each post has its own numbers, the second 20 and -2, so swapped or repeated echoes show. The
    // negative lparam checks that the sign survives the trip.
    for (uint32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(post_message(echo, WM_APP + i, i * 10, -LParam(i)));
    for (uint32_t i = 1; i <= 3; ++i) {
        Message reply = next_message();
        ASSERT_EQ(reply.message, WM_APP + i);
        EXPECT_EQ(reply.window, window);
        EXPECT_EQ(reply.wparam, i * 10);
        EXPECT_EQ(reply.lparam, -LParam(i));
    }
    EXPECT_FALSE(post_message(echo, WM_SETTEXT, 0, 0)) << "pointers do not cross processes";

    ASSERT_TRUE(post_message(echo, WM_CLOSE, 0, 0));  // its window is destroyed, it quits
    // Waiting for the exit first means the checks below see the state after the helper has cleaned
    // up.
    EXPECT_EQ(helper.finish(), 0);
    EXPECT_FALSE(is_window(echo));
    EXPECT_EQ(find_window("cfx echo class", nullptr), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder() + hex(echo))) << "removed by its owner";
}

TEST_F(WindowLink, APostToAWindowWhoseProcessWasKilledFailsAndTidiesUp) {
    Helper helper({"serve", "cfx doomed class", "Doomed", hex(window)});
    ASSERT_TRUE(helper.started());
    WindowHandle doomed = parse_hex(helper.line());
    ASSERT_TRUE(is_window(doomed));
    kill(helper.pid(), SIGKILL);
    // finish() reports death by a signal as 128 plus its number, here 128 + 9 = 137. SIGKILL
    // cannot be caught, so the helper had no chance to remove its files.
    EXPECT_EQ(helper.finish(), 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(folder() + hex(doomed))) << "left behind";

    // The post comes before the lookups, so it meets the dead socket itself and not the result of
    // an earlier tidying.
    EXPECT_FALSE(post_message(doomed, WM_APP + 1, 0, 0));
    EXPECT_FALSE(is_window(doomed));
    EXPECT_EQ(find_window("cfx doomed class", "Doomed"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder() + hex(doomed)));
    EXPECT_FALSE(std::filesystem::exists(folder() + hex(doomed) + ".info"));
}

// Sends raw datagrams to the window from a child process; as_nobody switches the child to
// another user after it reached the socket. Exit code 0: all sent; 3: no other user to be.
int send_from_child(WindowHandle target, const std::vector<std::vector<char>>& datagrams,
                    bool as_nobody) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string path = window_socket_path(target);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short fixed array; snprintf cuts a longer path and still ends it with a
        // zero byte.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        // Connecting happens while the child is still the same user, since the folder's and
        // socket's modes would stop anyone else. The descriptor stays usable after the switch.
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
        // Groups go first and the user id last, because dropping root takes away the right to
        // change the groups.
        if (as_nobody &&
            (setgroups(0, nullptr) != 0 || setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0))
            _exit(3);
        // Datagrams keep their borders, so one send is one message at the reader, whatever its
        // length.
        for (const std::vector<char>& datagram : datagrams)
            if (send(fd, datagram.data(), datagram.size(), 0) != ssize_t(datagram.size())) _exit(4);
        // Through the layer itself the other user does not even reach the folder.
        _exit(as_nobody && post_message(target, WM_APP + 1, 0, 0) ? 5 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that a signal ended gives -1, which matches none of the exit codes above.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The eight spare zero bytes let a caller ask for a datagram longer than the structure as well as
// a shorter one.
std::vector<char> datagram(WireMessage wire, size_t size = sizeof(WireMessage)) {
    std::vector<char> bytes(sizeof wire + 8, 0);
    std::memcpy(bytes.data(), &wire, sizeof wire);
    bytes.resize(size);
    return bytes;
}

TEST_F(WindowLink, OnlyWholeDatagramsOfTheSameUserBecomeMessages) {
    WireMessage good{wire_magic, window, WM_APP + 1, 0, 1, 0};
    WireMessage foreign_magic = good, other_window = good, with_pointer = good;
    foreign_magic.magic = 0x12345678;
    other_window.window = window + 1;
    with_pointer.message = WM_SETTEXT;
    WireMessage marker = good;
    marker.wparam = 2;
    // The marker goes last and alone carries wparam 2. A Unix datagram socket keeps the order, so
    // a marker arriving first proves that the five before it were dropped and not merely late.
    ASSERT_EQ(
        send_from_child(window,
                        {datagram(foreign_magic), datagram(other_window), datagram(with_pointer),
                         datagram(good, 31), datagram(good, 40), datagram(marker)},
                        false),
        0);
    Message message = next_message();
    EXPECT_EQ(message.message, WM_APP + 1);
    EXPECT_EQ(message.wparam, 2u) << "only the marker got through";

    if (geteuid() != 0) GTEST_SKIP() << "needs root to post as another user";
    int sent = send_from_child(window, {datagram(good)}, true);
    if (sent == 3) GTEST_SKIP() << "cannot become user nobody here";
    ASSERT_EQ(sent, 0) << "5: the other user reached the folder through post_message";
    // The foreign datagram was sent without an error, so if the marker is the next message, the
    // receiving side discarded the other one.
    ASSERT_EQ(send_from_child(window, {datagram(marker)}, false), 0);
    message = next_message();
    EXPECT_EQ(message.message, WM_APP + 1);
    EXPECT_EQ(message.wparam, 2u) << "the other user's post came first: it was taken";
}

TEST_F(WindowLink, ABurstFromAnotherProcessArrivesWholeOrFailsAtTheSender) {
    Helper helper({"burst", hex(window), "1000"});
    ASSERT_TRUE(helper.started());
    std::string reported = helper.line();
    // The helper has ended before this thread takes its first message, so the burst meets a queue
    // that nobody drains and posts may be refused.
    ASSERT_EQ(helper.finish(), 0);
    int delivered = std::atoi(reported.c_str());
    EXPECT_GT(delivered, 0);

    std::vector<WParam> received;
    Message message;
    for (;;) {
        message = next_message();
        // Ends at the helper's summary, or at the guard timer if the summary never comes; the
        // assertion below tells the two apart.
        if (message.message != WM_APP + 5) break;
        received.push_back(message.wparam);
    }
    ASSERT_EQ(message.message, WM_APP + 6) << "the summary came";
    EXPECT_EQ(message.wparam, WParam(delivered));
    EXPECT_EQ(received.size(), size_t(delivered)) << "every post that succeeded arrived";
    // Refused posts leave gaps, so the numbers need only rise: 1, 2, 5 passes, while a repeat or a
    // swap fails.
    for (size_t i = 1; i < received.size(); ++i)
        ASSERT_LT(received[i - 1], received[i]);
    std::printf("%d of 1000 posts went through at once\n", delivered);
}

// This clock is shared by the processes of a machine, so a time a helper put in a message can be
// subtracted from one taken here. 12 s and 345,678,901 ns give 12345.
uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

// An on-screen layer whose wake-up takes a moment, as pushing a native event does: the socket
// reader lets the queue's lock go for that long while the program keeps taking messages.
class SlowWakeBackend : public WindowBackend {
  public:
    bool window_created(WindowHandle, const CreateStruct&) override { return true; }
    void window_destroyed(WindowHandle) override {}
    void pump_events() override {}
    void wait_events(int timeout_ms) override {
        // woken_ remembers a wake() that came before the wait began, which then returns at once.
        // Testing it also filters out spurious wake-ups.
        std::unique_lock<std::mutex> lock(mutex_);
        auto woken = [&] { return woken_; };
        if (timeout_ms < 0)
            signal_.wait(lock, woken);
        else
            signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
        // Several wakes before this point merge into one, so the caller has to look through its
        // queue and not count wakes.
        woken_ = false;
    }
    void wake() override {
        // The delay comes before the lock is taken, so a thread in wait_events is not held up by
        // it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        std::lock_guard<std::mutex> guard(mutex_);
        woken_ = true;
        signal_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool woken_ = false;
};

TEST_F(WindowLink, FloodsFromOtherProcessesNeverLeaveTheLinkDeaf) {
    // The socket reader outlives the test and may be inside wake() when the test ends, so the
    // backend lives as long as the program.
    static SlowWakeBackend& backend = *new SlowWakeBackend;
    set_window_backend(&backend);
    // A failed ASSERT returns from the test early; the destructor takes the backend out on that
    // path too.
    struct Restore {
        ~Restore() { set_window_backend(nullptr); }
    } restore;
    constexpr int senders = 2;
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int i = 0; i < senders; ++i) {
        helpers.push_back(
            std::make_unique<Helper>(std::vector<std::string>{"flood", hex(window), "4000"}));
        ASSERT_TRUE(helpers.back()->started());
    }
    long flooded = 0;
    // Runs until each sender's closing message has come, so the posts of both floods are counted
    // before the totals are compared.
    for (int ended = 0; ended < senders;) {
        Message message = next_message();
        if (message.message == WM_APP + 7) {
            ++ended;
            continue;
        }
        ASSERT_EQ(message.message, WM_APP + 5)
            << "the link went deaf after " << flooded << " posts";
        // A busy show: every message costs it a moment, and now and then it does not look at
        // its queue at all, which fills meanwhile.
        auto handled = std::chrono::steady_clock::now() + std::chrono::microseconds(10);
        // Spins because a sleep this short would last much longer than 10 microseconds, and the
        // test would be far slower.
        while (std::chrono::steady_clock::now() < handled) {
        }
        // The remainder is 1 at posts 1, 20001, 40001 and so on, so even a short flood meets one
        // pause of half a second.
        if (++flooded % 20000 == 1) sleep_ms(500);
        // The guard catches a link gone deaf, not a slow machine: it counts from the last post.
        if (flooded % 1000 == 0) set_timer(window, guard_timer, 20000);
    }
    long sent = 0;
    for (auto& helper : helpers) {
        sent += std::atol(helper->line().c_str());
        EXPECT_EQ(helper->finish(), 0);
    }
    EXPECT_EQ(sent, flooded) << "every post that went through came";

    // A flood of length 0 sends just the closing message, whose wparam holds the time of posting
    // in milliseconds.
    Helper last({"flood", hex(window), "0"});
    ASSERT_TRUE(last.started());
    Message message = next_message();
    ASSERT_EQ(message.message, WM_APP + 7);
    uint64_t took = monotonic_ms() - uint64_t(message.wparam);
    // A deaf link never answers (the guard timer comes instead); a few hundred milliseconds
    // are a loaded machine's scheduling, which the soak measures on a quiet one.
    EXPECT_LT(took, 2000u) << "milliseconds from the post to its handling";
    EXPECT_EQ(last.finish(), 0);
    std::printf("%ld posts came through the floods; the one after took %llu ms\n", flooded,
                static_cast<unsigned long long>(took));
}

TEST_F(WindowLink, AnIdleWaitUsesNoMeasurableProcessorTime) {
    Helper helper({"idle"});
    ASSERT_TRUE(helper.started());
    std::string report = helper.line();
    ASSERT_EQ(helper.finish(), 0);
    // The helper prints the processor time it used and the message that ended its wait.
    long cpu_us = -1;
    unsigned message = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "%ld %u", &cpu_us, &message), 2) << report;
    EXPECT_EQ(message, WM_TIMER);
    EXPECT_GE(cpu_us, 0);
    // 50,000 of the second's 1,000,000 microseconds is five percent; a loop that polls without
    // sleeping would use close to the whole second.
    EXPECT_LT(cpu_us, 50000) << "a second of waiting for a timer";
    std::printf("CPU used in one second of waiting: %ld us\n", cpu_us);
}

}  // namespace
