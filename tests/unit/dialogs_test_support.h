#pragma once
// A dialog of the player on SDL's headless driver, with a pack and a runtime folder of the
// test's own: the screen is opened once for the suite, the dialog and whatever it left in the
// message queue go after each test, and the controls are read and moved as the dialog's own
// controls would tell it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/screen_windows.h"
#include "platform/ui/dialog.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/data_test_pack.h"

class HeadlessDialogTest : public DataPackTest {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(open_screen());
    }
    void SetUp() override {
        DataPackTest::SetUp();
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override {
        if (dialog && is_window(dialog)) destroy_window(dialog);
        Message message;
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
        }
        DataPackTest::TearDown();
    }

    std::string text(int id) const { return get_dlg_item_text(dialog, id); }
    int position(int id) const { return int(send_dlg_item_message(dialog, id, TBM_GETPOS, 0, 0)); }
    // The thumb moved to the position, as the trackbar tells its dialog.
    void slide(int id, int to) {
        send_dlg_item_message(dialog, id, TBM_SETPOS, 1, to);
        send_message(dialog, WM_HSCROLL, make_wparam(TB_THUMBPOSITION, uint32_t(to)),
                     LParam(get_dlg_item(dialog, id)));
    }
    void press(int id) {
        send_message(dialog, WM_COMMAND, make_wparam(uint32_t(id), BN_CLICKED),
                     LParam(get_dlg_item(dialog, id)));
    }

    TempFolder runtime;
    WindowHandle dialog = 0;
};
