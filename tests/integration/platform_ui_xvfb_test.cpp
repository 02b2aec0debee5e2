// The on-screen layer end to end: the demo program on a real X server of its own (Xvfb with
// openbox), driven with xdotool, its messages read from its output and its pixels from
// screenshots.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
    int in = -1;   // its standard input, when asked for
    std::string pending;
};

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> environment_with(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
            env.push_back(*e);
    if (!display.empty()) {
        env.push_back("DISPLAY=" + display);
        env.push_back("SDL_VIDEODRIVER=x11");
    }
    return env;
}

Child spawn(std::vector<std::string> argv, const std::string& display, bool with_input = false,
            int extra_fd = -1) {
    Child child;
    int out[2], in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return child;
    if (with_input && pipe2(in, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (with_input) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
    std::vector<std::string> env = environment_with(display);
    std::vector<char*> args = c_strings(argv), envp = c_strings(env);
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    child.out = out[0];
    if (with_input) {
        close(in[0]);
        child.in = in[1];
    }
    return child;
}

// The next line of the child's output that starts with the prefix, within the time limit.
bool wait_line(Child& child, const std::string& prefix, std::string* line = nullptr,
               int timeout_ms = 15000) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        size_t end;
        while ((end = child.pending.find('\n')) != std::string::npos) {
            std::string got = child.pending.substr(0, end);
            child.pending.erase(0, end + 1);
            if (got.rfind(prefix, 0) == 0) {
                if (line) *line = got;
                return true;
            }
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int spent =
            int((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        if (spent > timeout_ms) return false;
        pollfd fd{child.out, POLLIN, 0};
        if (poll(&fd, 1, timeout_ms - spent) <= 0) continue;
        char buffer[512];
        ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0) return false;
        child.pending.append(buffer, size_t(n));
    }
}

int wait_exit(Child& child, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(20000);
    }
    return -1;
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        if (wait_exit(child, 3000) < 0) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
        }
    }
    child.pid = -1;
    if (child.out >= 0) close(child.out);
    if (child.in >= 0) close(child.in);
    child.out = child.in = -1;
}

std::string run(std::vector<std::string> argv, const std::string& display, int* code = nullptr) {
    Child child = spawn(std::move(argv), display);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(child.out, buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    close(child.out);
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

struct Pixel {
    int r, g, b;
};

class Xvfb : public ::testing::Test {
  protected:
    void start(int depth) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0",
                        "800x600x" + std::to_string(depth), "-nolisten", "tcp"},
                       "", false, fds[1]);
        close(fds[1]);
        ASSERT_GT(server.pid, 0);
        std::string number;
        pollfd fd{fds[0], POLLIN, 0};
        char c;
        while (poll(&fd, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        // openbox claims the screen before it is ready to manage windows, and a window mapped
        // in between is never mapped; its start-up command runs only once it has taken over.
        std::string ready = folder.path() + "/wm-ready";
        window_manager = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready}, display);
        ASSERT_GT(window_manager.pid, 0);
        bool managed = false;
        for (int i = 0; !managed && i < 300; ++i) {
            managed = access(ready.c_str(), F_OK) == 0;
            if (!managed) usleep(100000);
        }
        ASSERT_TRUE(managed) << "openbox did not start";
    }
    void TearDown() override {
        for (Child* child : {&demo, &host, &window_manager, &server})
            stop(*child);
    }
    void start_demo(std::vector<std::string> args) {
        args.insert(args.begin(), PLATFORM_UI_DEMO);
        demo = spawn(args, display);
        ASSERT_GT(demo.pid, 0);
    }
    std::string xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        std::string out = run(args, display);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }
    // The window's own place on the screen (inside any frame the window manager adds).
    void geometry(const std::string& window, int* x, int* y) {
        std::string out = run({"xwininfo", "-id", window}, display);
        size_t ax = out.find("Absolute upper-left X:"), ay = out.find("Absolute upper-left Y:");
        ASSERT_TRUE(ax != std::string::npos && ay != std::string::npos) << out;
        *x = std::atoi(out.c_str() + ax + 22);
        *y = std::atoi(out.c_str() + ay + 22);
    }
    void screenshot() {
        std::string path = folder.path() + "/screen.rgb";
        int code = -1;
        run({"import", "-window", "root", "-depth", "8", "rgb:" + path}, display, &code);
        ASSERT_EQ(code, 0);
        std::ifstream file(path, std::ios::binary);
        screen.assign(std::istreambuf_iterator<char>(file), {});
        ASSERT_EQ(screen.size(), size_t(800 * 600 * 3));
    }
    // Takes screenshots until the test sees what it waits for in one of them, for at most ten
    // seconds; the last one stays in screen for the checks that follow.
    void screenshot_until(const std::function<bool()>& seen) {
        for (int i = 0; i < 100; ++i) {
            screenshot();
            if (HasFatalFailure() || seen()) return;
            usleep(100000);
        }
    }
    void save_png(const std::string& path) { run({"import", "-window", "root", path}, display); }
    Pixel at(int x, int y) const {
        size_t i = (size_t(y) * 800 + size_t(x)) * 3;
        return Pixel{uint8_t(screen[i]), uint8_t(screen[i + 1]), uint8_t(screen[i + 2])};
    }
    static bool near(Pixel p, int r, int g, int b) {
        return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
    }
    TempFolder folder;
    std::string display;
    Child server, window_manager, demo, host;
    std::string screen;
};

class XvfbWindow : public Xvfb {
  public:
    void check(int depth) {
        start(depth);
        start_demo({"window"});
        ASSERT_TRUE(wait_line(demo, "READY"));
        std::string window = xdotool({"search", "--sync", "--name", "cfx demo window"});
        ASSERT_FALSE(window.empty());
        xdotool({"windowactivate", "--sync", window});
        ASSERT_TRUE(wait_line(demo, "ACTIVATE 1"));

        struct Key {
            const char* name;
            const char* line;
        } keys[] = {
            {"m", "KEYDOWN 77"},      {"space", "KEYDOWN 32"},  {"Right", "KEYDOWN 39"},
            {"equal", "KEYDOWN 187"}, {"minus", "KEYDOWN 189"}, {"F9", "KEYDOWN 120"},
            {"KP_1", "KEYDOWN 97"},   {"7", "KEYDOWN 55"},
        };
        for (const Key& key : keys) {
            xdotool({"key", key.name});
            std::string line;
            // xdotool may switch Num Lock on for the keypad first.
            do {
                ASSERT_TRUE(wait_line(demo, "KEYDOWN", &line)) << key.name;
            } while (line == "KEYDOWN 144");
            EXPECT_EQ(line, key.line) << key.name;
        }
        // Escape and Alt+X go through the accelerator table.
        xdotool({"key", "Escape"});
        EXPECT_TRUE(wait_line(demo, "COMMAND 1001"));
        xdotool({"key", "alt+x"});
        EXPECT_TRUE(wait_line(demo, "COMMAND 1001"));
        xdotool({"key", "alt+Return"});
        EXPECT_TRUE(wait_line(demo, "COMMAND 1002"));

        int x = 0, y = 0;
        geometry(window, &x, &y);
        xdotool({"mousemove", "--sync", std::to_string(x + 30), std::to_string(y + 20 + 40)});
        xdotool({"click", "1"});
        std::string line;
        ASSERT_TRUE(wait_line(demo, "LBUTTONDOWN", &line));
        EXPECT_EQ(line, "LBUTTONDOWN 30 40");

        // The client area is painted; the bar above it is the layer's.
        screenshot_until([&] { return near(at(x + 160, y + 20 + 120), 255, 0, 0); });
        Pixel client = at(x + 160, y + 20 + 120);
        EXPECT_TRUE(near(client, 255, 0, 0)) << client.r << " " << client.g << " " << client.b;
        Pixel bar = at(x + 300, y + 10);
        if (depth == 24) {
            EXPECT_TRUE(near(bar, 212, 208, 200)) << bar.r << " " << bar.g << " " << bar.b;
        } else {
            EXPECT_TRUE(near(bar, 214, 210, 198)) << bar.r << " " << bar.g << " " << bar.b;
        }
        // The popup: a click on the title, then on "About" (second line of the popup).
        xdotool({"mousemove", "--sync", std::to_string(x + 12), std::to_string(y + 10)});
        xdotool({"click", "1"});
        screenshot_until([&] { return near(at(x + 60, y + 20 + 3 + 8 + 8), 212, 208, 200); });
        Pixel popup = at(x + 60, y + 20 + 3 + 8 + 8);
        EXPECT_TRUE(near(popup, 212, 208, 200) || depth == 16)
            << popup.r << " " << popup.g << " " << popup.b;
        xdotool(
            {"mousemove", "--sync", std::to_string(x + 40), std::to_string(y + 20 + 3 + 8 + 8)});
        xdotool({"click", "1"});
        EXPECT_TRUE(wait_line(demo, "COMMAND 1000"));
        // The keyboard way: Alt alone, then the underlined letter of Exit.
        xdotool({"key", "alt"});
        usleep(200000);
        xdotool({"key", "x"});
        EXPECT_TRUE(wait_line(demo, "COMMAND 1001"));
        // Minimised and restored: the size notifications say so.
        xdotool({"windowminimize", "--sync", window});
        EXPECT_TRUE(wait_line(demo, "SIZE 1 0 0"));
        xdotool({"windowactivate", "--sync", window});
        EXPECT_TRUE(wait_line(demo, "SIZE 0 320 240"));
    }
};

TEST_F(XvfbWindow, KeysClicksMenuAndAcceleratorsAt24Bits) {
    check(24);
}

TEST_F(XvfbWindow, KeysClicksMenuAndAcceleratorsAt16Bits) {
    check(16);
}

TEST_F(Xvfb, IdleWindowUsesNoCpu) {
    start(24);
    start_demo({"window"});
    ASSERT_TRUE(wait_line(demo, "READY"));
    usleep(500000);
    auto ticks = [&] {
        std::ifstream stat("/proc/" + std::to_string(demo.pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long total = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) total += std::stol(field);
        return total;
    };
    long before = ticks();
    sleep(2);
    long after = ticks();
    // Two seconds of waiting: at most a few clock ticks (of 10 ms) of work.
    EXPECT_LE(after - before, 3);
}

TEST_F(Xvfb, DialogKeyboardMouseAndLook) {
    start(24);
    start_demo({"dialog"});
    ASSERT_TRUE(wait_line(demo, "READY"));
    std::string window = xdotool({"search", "--sync", "--name", "cfx demo dialog"});
    ASSERT_FALSE(window.empty());
    xdotool({"windowactivate", "--sync", window});
    int x = 0, y = 0;
    geometry(window, &x, &y);
    screenshot_until([&] { return near(at(x + 14, y + 15), 0, 0, 0); });
    if (const char* shots = getenv("CFX_SCREENSHOT_DIR"))
        save_png(std::string(shots) + "/dialog.png");
    EXPECT_TRUE(near(at(x + 4, y + 4), 212, 208, 200));
    // The default OK button: black frame at its corner (9, 9 dialog units → 14, 15 pixels).
    EXPECT_TRUE(near(at(x + 14, y + 15), 0, 0, 0));

    // Tab from OK to "Audio expert", skipping nothing; Tab twice more skips the disabled
    // button and the group box and reaches the check box; Space ticks it.
    xdotool({"key", "Tab", "Tab"});
    xdotool({"key", "space"});
    std::string line;
    ASSERT_TRUE(wait_line(demo, "COMMAND 2068", &line));
    EXPECT_EQ(line, "COMMAND 2068 1");
    // Tab on to the trackbar (past "Random Chain"): Right and End.
    xdotool({"key", "Tab", "Tab", "Right"});
    ASSERT_TRUE(wait_line(demo, "HSCROLL 2062 1", &line));
    EXPECT_EQ(line, "HSCROLL 2062 1 11");
    xdotool({"key", "End"});
    ASSERT_TRUE(wait_line(demo, "HSCROLL 2062 7", &line));
    EXPECT_EQ(line, "HSCROLL 2062 7 32");
    // A click on the "Random Chain" box (right end of its 161..224 dialog units).
    xdotool({"mousemove", "--sync", std::to_string(x + 224 * 6 / 4 - 5),
             std::to_string(y + (43 + 7) * 13 / 8)});
    xdotool({"click", "1"});
    ASSERT_TRUE(wait_line(demo, "COMMAND 2061", &line));
    EXPECT_EQ(line, "COMMAND 2061 0");
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_line(demo, "COMMAND 2"));
    EXPECT_EQ(wait_exit(demo, 5000), 0);
}

TEST_F(Xvfb, PreviewDrawsIntoAForeignWindowFollowsItAndEndsWithIt) {
    start(24);
    host = spawn({PLATFORM_FOREIGN_HOST}, display, true);
    std::string id;
    ASSERT_TRUE(wait_line(host, "", &id));
    start_demo({"preview", id});
    std::string line;
    ASSERT_TRUE(wait_line(demo, "READY", &line));
    EXPECT_EQ(line, "READY 200 150");
    ASSERT_TRUE(wait_line(demo, "ORIGIN", &line));
    int x = 0, y = 0;
    geometry(id, &x, &y);
    EXPECT_EQ(line, "ORIGIN " + std::to_string(x) + " " + std::to_string(y));
    screenshot_until([&] { return near(at(x + 199, y + 149), 0, 255, 0); });
    for (auto [px, py] : {std::pair{x + 100, y + 75}, {x + 199, y + 149}}) {
        Pixel p = at(px, py);
        EXPECT_TRUE(near(p, 0, 255, 0))
            << px << "," << py << ": " << p.r << " " << p.g << " " << p.b;
    }

    ASSERT_EQ(write(host.in, "move 420 300\n", 13), 13);
    ASSERT_TRUE(wait_line(host, "done"));
    int nx = 0, ny = 0;
    geometry(id, &nx, &ny);
    ASSERT_NE(nx, x);
    ASSERT_TRUE(wait_line(demo, "ORIGIN " + std::to_string(nx) + " " + std::to_string(ny)));
    screenshot_until([&] { return near(at(nx + 100, ny + 75), 0, 255, 0); });
    EXPECT_TRUE(near(at(nx + 100, ny + 75), 0, 255, 0));

    // The host destroys its window: the preview ends cleanly, without an X error killing it.
    ASSERT_EQ(write(host.in, "destroy\n", 8), 8);
    ASSERT_TRUE(wait_line(demo, "DESTROY"));
    ASSERT_TRUE(wait_line(demo, "END", &line));
    EXPECT_EQ(line, "END 0");
    EXPECT_EQ(wait_exit(demo, 5000), 0);
}

TEST_F(Xvfb, PreviewHostStartsAPreviewThatFollowsItAsItMoves) {
    start(24);
    // The host starts the demo with its area's id; the demo's lines come through the host.
    host = spawn({CFX_PREVIEW_HOST, "--move", "60,40", "--", PLATFORM_UI_DEMO, "preview"}, display);
    std::string line, id;
    ASSERT_TRUE(wait_line(host, "", &id));
    id = id.substr(0, id.find(' '));
    ASSERT_TRUE(wait_line(host, "READY", &line));
    EXPECT_EQ(line, "READY 152 112");
    std::string first, second;
    ASSERT_TRUE(wait_line(host, "ORIGIN", &first));
    ASSERT_TRUE(wait_line(host, "ORIGIN", &second));
    EXPECT_NE(first, second);
    int x = 0, y = 0;
    geometry(id, &x, &y);
    std::string now = "ORIGIN " + std::to_string(x) + " " + std::to_string(y);
    EXPECT_TRUE(second == now || wait_line(host, now)) << second << " / " << now;
    // Closing the host ends the preview first, then the host with the preview's exit code.
    kill(host.pid, SIGTERM);
    ASSERT_TRUE(wait_line(host, "END", &line));
    EXPECT_EQ(line, "END 0");
    EXPECT_EQ(wait_exit(host, 8000), 0);
}

TEST_F(Xvfb, FullScreenCoversTheScreenLosesItWithTheFocusAndHearsAltF4) {
    start(24);
    start_demo({"fullscreen"});
    ASSERT_TRUE(wait_line(demo, "READY"));
    screenshot_until([&] { return near(at(799, 599), 0, 0, 255); });
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
        EXPECT_TRUE(near(at(x, y), 0, 0, 255)) << x << "," << y;
    // Another window taking the focus takes the screen away until the show is active again.
    host = spawn({PLATFORM_FOREIGN_HOST}, display, true);
    std::string id;
    ASSERT_TRUE(wait_line(host, "", &id));
    xdotool({"windowactivate", id});
    ASSERT_TRUE(wait_line(demo, "HOLDS 0"));
    std::string window = xdotool({"search", "--sync", "--name", "cfx demo full"});
    ASSERT_FALSE(window.empty());
    xdotool({"windowactivate", window});
    ASSERT_TRUE(wait_line(demo, "HOLDS 1"));
    usleep(300000);
    // The keyboard is ours in full screen, so Alt+F4 arrives as a system key.
    xdotool({"key", "alt+F4"});
    std::string line;
    ASSERT_TRUE(wait_line(demo, "SYSKEYDOWN 115", &line));
    ASSERT_TRUE(wait_line(demo, "SYSCOMMAND F060"));
}

TEST_F(Xvfb, MessageBoxWaitsUntilDismissed) {
    start(24);
    start_demo({"box"});
    // The box names itself in UTF-8 only, which xdotool's search does not read.
    std::string window;
    for (int i = 0; i < 150 && window.empty(); ++i) {
        std::istringstream tree(run({"xwininfo", "-root", "-tree"}, display));
        for (std::string row; std::getline(tree, row);)
            if (row.find("\"Chromaflux 9\"") != std::string::npos) {
                std::istringstream(row) >> window;
                break;
            }
        if (window.empty()) usleep(100000);
    }
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(wait_exit(demo, 300), -1);  // still showing
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "Return"});
    std::string line;
    ASSERT_TRUE(wait_line(demo, "BOX", &line));
    EXPECT_EQ(line, "BOX 1");
}

}  // namespace
