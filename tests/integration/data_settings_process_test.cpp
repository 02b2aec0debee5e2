#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/folders.h"
#include "platform/core/process.h"
#include "platform/core/program.h"
#include "platform/window/message_queue.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "tests/support/temp_folder.h"

// Copies of the player meet only through the settings file and posted messages: here the test
// plays the Configure dialog and real helper processes play the preview players.

namespace {

LResult reply_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

struct Reply {
    uint32_t message = 0;
    WParam wparam = 0;
    WindowHandle from = 0;
};

class DataProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);  // inherited by the helpers
        std::filesystem::create_directories(pack.file("1"));
        set_program_path_for_testing(pack.file("1/cfxplayer"));
        reset_install_folder_for_testing();
        WindowClass window_class;
        window_class.procedure = reply_procedure;
        window_class.class_name = "cfx data reply";
        register_class(window_class);
        reply = create_window(0, "cfx data reply", "reply", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0,
                              nullptr);
        ASSERT_NE(reply, 0u);
        // Nothing here should take long; a helper that hangs fails the test instead.
        ASSERT_NE(set_timer(reply, 1, 20000), 0u);
    }
    void TearDown() override {
        for (Process& p : helpers) {
            if (wait_process(p, 5000) != WaitResult::ended) close_process(p);
        }
        destroy_window(reply);
        set_program_path_for_testing("");
    }

    Process start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {DATA_SETTINGS_HELPER};
        argv.insert(argv.end(), args.begin(), args.end());
        Process p;
        EXPECT_TRUE(start_process(argv, &p));
        helpers.push_back(p);
        return p;
    }
    WindowHandle start_preview() {
        char handle[16];
        std::snprintf(handle, sizeof handle, "%08x", reply);
        start({"preview", pack.path(), handle});
        Reply r = next_reply();
        EXPECT_EQ(r.message, WM_APP + 10u);
        return r.from;
    }
    Reply next_reply() {
        Message m;
        while (get_message(&m, 0, 0, 0) > 0) {
            if (m.message == WM_TIMER) {
                ADD_FAILURE() << "no answer from a helper";
                return {};
            }
            if (m.message > WM_APP) return {m.message, m.wparam, WindowHandle(m.lparam)};
            dispatch_message(&m);
        }
        return {};
    }
    std::pair<int32_t, int32_t> registered() {
        SettingsRecord r;
        if (!read_settings_file(&r)) return {-1, -1};
        return {r.player_window, r.player_window2};
    }

    TempFolder runtime, pack;
    WindowHandle reply = 0;
    std::vector<Process> helpers;
};

}  // namespace

TEST_F(DataProcessTest, RegisteredPreviewsHearTheDialogAndDeadOnesAreTidiedAway) {
    const WindowHandle a = start_preview();
    const WindowHandle b = start_preview();
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(registered(), std::make_pair(int32_t(a), int32_t(b)));

    // The dialog changes a setting, saves with merge and tells both previews.
    load_settings();
    data::state().settings.effects_level = 7;
    ASSERT_TRUE(save_settings(true));
    EXPECT_EQ(registered(), std::make_pair(int32_t(a), int32_t(b)));
    notify_player_windows(WM_APP + 1);
    Reply first = next_reply(), second = next_reply();
    EXPECT_EQ(first.message, WM_APP + 11u);
    EXPECT_EQ(first.from, b);  // the second registration is told first
    EXPECT_EQ(first.wparam, 7u);
    EXPECT_EQ(second.message, WM_APP + 11u);
    EXPECT_EQ(second.from, a);
    EXPECT_EQ(second.wparam, 7u);

    // Preview a ends and unregisters; a new process registers and dies without unregistering.
    ASSERT_TRUE(post_message(a, WM_APP + 4, 0, 0));
    EXPECT_EQ(next_reply().message, WM_APP + 13u);
    int code = -1;
    ASSERT_EQ(wait_process(helpers[0], 10000, &code), WaitResult::ended);
    EXPECT_EQ(code, 0);
    Process dying = start({"register", pack.path()});
    ASSERT_EQ(wait_process(dying, 10000, &code), WaitResult::ended);
    EXPECT_EQ(code, 0);
    SettingsRecord file;
    ASSERT_TRUE(read_settings_file(&file));
    EXPECT_EQ(file.player_window, int32_t(b));
    const int32_t dead = file.player_window2;
    EXPECT_NE(dead, 0);
    EXPECT_FALSE(is_window(WindowHandle(dead)));

    // The dialog's next save merges: the dead registration is gone, b stays and alone is told.
    ASSERT_TRUE(save_settings(true));
    EXPECT_EQ(registered(), std::make_pair(int32_t(b), 0));
    notify_player_windows(WM_APP + 2);
    Reply only = next_reply();
    EXPECT_EQ(only.message, WM_APP + 12u);
    EXPECT_EQ(only.from, b);

    ASSERT_TRUE(post_message(b, WM_APP + 4, 0, 0));
    EXPECT_EQ(next_reply().message, WM_APP + 13u);
    EXPECT_EQ(registered(), std::make_pair(0, 0));
}
