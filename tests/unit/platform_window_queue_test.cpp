/*
 * Here the queue is tested within a single process: delivery order, filters, timers, creation and
 * destruction, lookup, waiting and key translation. The window procedures are plain functions that
 * cannot reach the fixture, so they record into globals that SetUp resets before each test.
 * Windows come from make(), which remembers them so that TearDown can destroy them and then empty
 * the queue for the next test. Tests that depend on exact ticks install a virtual clock before
 * setting timers, while the waiting test runs on real time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::pair<WindowHandle, uint32_t>> calls;  // what the procedures were handed
// The answer to WM_CREATE; -1 makes the creation fail.
LResult create_answer = 0;

LResult recording_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    // Recorded before it is handled, so messages sent during the handling stand after the one that
    // caused them: WM_CLOSE, then WM_DESTROY.
    calls.emplace_back(window, message);
    if (message == WM_CREATE) return create_answer;
    return def_window_proc(window, message, wparam, lparam);
}

std::vector<uintptr_t> timer_calls;
void timer_procedure(WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    timer_calls.push_back(id);
}
// Never set on a timer. 999 in timer_calls would mean that a message's pointer was called
// unchecked.
void forged_procedure(WindowHandle, uint32_t, uintptr_t, uint32_t) {
    timer_calls.push_back(999);
}

class WindowQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        // Windows are reachable from other processes through this folder; each test has its own.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        WindowClass window_class;
        window_class.procedure = recording_procedure;
        window_class.class_name = "cfx queue test";
        register_class(window_class);  // already there when several tests share a process
        calls.clear();
        timer_calls.clear();
        create_answer = 0;
    }
    void TearDown() override {
        // Destroying a parent takes its children with it, so a later call for such a child just
        // returns false.
        for (WindowHandle window : made)
            destroy_window(window);
        Message message;
        // Emptied after the windows are gone, because a window that still needs painting would
        // answer each look with another WM_PAINT and the loop would not end.
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
        }
    }
    WindowHandle make(const char* title, WindowHandle parent = 0) {
        WindowHandle window =
            create_window(0, "cfx queue test", title, parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0,
                          10, 10, parent, 0, nullptr);
        // A refused creation gives 0 and is not remembered, so TearDown sees handles of real
        // windows.
        if (window) made.push_back(window);
        return window;
    }
    // Every message waiting now, taken in the queue's order.
    std::vector<std::pair<WindowHandle, uint32_t>> take_all() {
        std::vector<std::pair<WindowHandle, uint32_t>> taken;
        Message message;
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
            taken.emplace_back(message.window, message.message);
            // Taking WM_PAINT does not settle it. Without the dispatch the same request would come
            // back for ever.
            if (message.message == WM_PAINT) dispatch_message(&message);
        }
        return taken;
    }

    TempFolder runtime;
    // In order of creation, so parents stand before their children.
    std::vector<WindowHandle> made;
};

TEST_F(WindowQueue, PostedMessagesComeInOrderThroughWindowAndRangeFilters) {
    WindowHandle parent = make("parent");
    WindowHandle child = make("child", parent);
    WindowHandle other = make("other");
    ASSERT_TRUE(parent && child && other);
    ASSERT_TRUE(post_message(other, WM_APP + 1, 11, 0));
    ASSERT_TRUE(post_message(child, WM_APP + 2, 22, 0));
    ASSERT_TRUE(post_message(parent, WM_USER, 33, 0));
    ASSERT_TRUE(post_message(0, WM_APP + 3, 44, 0));  // to the program itself

    Message message;
    // The message for the other window is older but does not match, and the child's 22 was posted
    // before the parent's own 33. PM_NOREMOVE leaves it in the queue for the final check.
    ASSERT_TRUE(peek_message(&message, parent, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.window, child) << "a window's filter takes its children's messages";
    EXPECT_EQ(message.wparam, 22u);
    // Equal bounds select a single message number. The match is taken from the middle of the
    // queue, and the rest keep their order.
    ASSERT_TRUE(peek_message(&message, 0, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.wparam, 33u);
    EXPECT_FALSE(peek_message(&message, 0, WM_USER, WM_USER, PM_NOREMOVE));
    // The number is waiting, but for the other window, so both filters have to agree.
    EXPECT_FALSE(peek_message(&message, child, WM_APP + 1, WM_APP + 1, PM_NOREMOVE));

    std::vector<std::pair<WindowHandle, uint32_t>> expected = {
        {other, WM_APP + 1}, {child, WM_APP + 2}, {0, WM_APP + 3}};
    EXPECT_EQ(take_all(), expected);
    EXPECT_EQ(get_message(&message, 0x12345678, 0, 0), -1) << "filter of no window";
}

TEST_F(WindowQueue, QuitPaintAndTimerComeOnlyWhenNothingPostedWaits) {
    VirtualClock clock(1'000'000);
    clock.install();
    WindowHandle window = make("w");
    ASSERT_TRUE(window);
    // The four sources are set up in the reverse of the order they are expected in: timer, paint,
    // quit, then post.
    ASSERT_EQ(set_timer(window, 7, 50), 7u);
    clock.advance_ms(60);
    ASSERT_TRUE(invalidate_window(window));
    post_quit_message(5);
    ASSERT_TRUE(post_message(window, WM_APP + 9, 0, 0));

    Message message;
    ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
    EXPECT_EQ(message.message, WM_APP + 9);
    // Quit makes get_message return 0, which ends a normal message loop. It is reported once; the
    // next call goes on to the painting.
    ASSERT_EQ(get_message(&message, 0, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wparam, 5u);
    for (int look = 0; look < 2; ++look) {
        ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
        EXPECT_EQ(message.message, WM_PAINT) << "painting is asked for until it is done";
    }
    // The default handling of WM_PAINT settles the request, which lets the timer through.
    dispatch_message(&message);
    ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wparam, 7u);
    // 60 ms hold one period of 50, so a single tick was due and it has been taken.
    EXPECT_FALSE(peek_message(&message, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowQueue, DueTicksCoalesceIntoOneTimerMessageAndKeepThePhase) {
    VirtualClock clock(5'000'000);
    clock.install();
    WindowHandle window = make("w");
    ASSERT_TRUE(window);
    ASSERT_EQ(set_timer(window, 1, 100), 1u);
    ASSERT_EQ(set_timer(window, 2, 30), 2u);
    // Takes the ticks due now and gives their ids in order of arrival. The loop ends because a
    // tick that was taken does not return until the next period.
    auto timers_now = [&] {
        std::vector<uintptr_t> ids;
        Message message;
        while (peek_message(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE))
            ids.push_back(message.wparam);
        return ids;
    };
    clock.advance_ms(29);
    EXPECT_EQ(timers_now(), std::vector<uintptr_t>{});
    clock.advance_ms(1);
    EXPECT_EQ(timers_now(), std::vector<uintptr_t>{2});
    // The clock is now at 1030. Timer 2 has waited since 60 and timer 1 since 100, which gives the
    // order below; each reports once, however many periods passed.
    clock.advance_ms(1000);  // ten periods of one timer, 33 of the other
    EXPECT_EQ(timers_now(), (std::vector<uintptr_t>{2, 1})) << "the longer-overdue timer first";
    // Now 1099. Timer 2 fell due at 1050 and 1080 and reports once; a timer 1 counted from its
    // late handling at 1030 would wait until 1130 and miss the check at 1100.
    clock.advance_ms(69);  // timer 1 was due at 100, 200, ... 1000: next at 1100
    EXPECT_EQ(timers_now(), std::vector<uintptr_t>{2});
    clock.advance_ms(1);
    EXPECT_EQ(timers_now(), std::vector<uintptr_t>{1});

    Message message;
    clock.advance_ms(100);
    ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_NOREMOVE)) << "a look leaves the tick";
    // Both ticks are due at this point, so killing a timer must also withdraw the tick that is
    // already waiting.
    EXPECT_TRUE(kill_timer(window, 1));
    EXPECT_TRUE(kill_timer(window, 2));
    EXPECT_FALSE(kill_timer(window, 2));
    EXPECT_FALSE(peek_message(&message, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowQueue, TimerProceduresRunOnlyWhenTheProgramSetThem) {
    VirtualClock clock(0);
    clock.install();
    // With no window the id passed in is not used; the queue picks one and returns it.
    uintptr_t id = set_timer(0, 0, 10, timer_procedure);
    ASSERT_NE(id, 0u);
    uintptr_t plain = set_timer(0, 0, 10);
    EXPECT_NE(plain, id) << "each timer of no window gets its own id";
    clock.advance_ms(10);
    Message message;
    // Both timers are due at 10 ms, and the one set first comes first.
    ASSERT_EQ(get_message(&message, 0, WM_TIMER, WM_TIMER), 1);
    dispatch_message(&message);
    EXPECT_EQ(timer_calls, std::vector<uintptr_t>{id});

    // A WM_TIMER that names some other procedure calls nothing.
    Message forged = message;
    // The id stays that of a real timer and only the pointer in lparam changes, so the pointer
    // must be compared with the one set for the timer before it is called.
    forged.lparam = LParam(reinterpret_cast<intptr_t>(&forged_procedure));
    dispatch_message(&forged);
    EXPECT_EQ(timer_calls, std::vector<uintptr_t>{id});
    // These timers belong to no window, so destroying windows in TearDown would not stop them.
    EXPECT_TRUE(kill_timer(0, id));
    EXPECT_TRUE(kill_timer(0, plain));
}

TEST_F(WindowQueue, DestroyingSendsDestroyToParentAndChildrenAndForgetsTheirMessages) {
    WindowHandle parent = make("parent");
    WindowHandle child = make("child", parent);
    WindowHandle keep = make("keep");
    ASSERT_TRUE(parent && child && keep);
    ASSERT_TRUE(post_message(child, WM_APP + 1, 0, 0));
    ASSERT_TRUE(post_message(keep, WM_APP + 2, 0, 0));
    ASSERT_TRUE(set_timer(parent, 1, 10));
    // Drops what was recorded during creation, leaving the list to the closing alone.
    calls.clear();

    ASSERT_TRUE(post_message(parent, WM_CLOSE, 0, 0));
    Message message;
    ASSERT_EQ(get_message(&message, parent, WM_CLOSE, WM_CLOSE), 1);
    dispatch_message(&message);  // the default procedure destroys the window
    // The parent hears of its destruction before the child does.
    std::vector<std::pair<WindowHandle, uint32_t>> expected = {
        {parent, WM_CLOSE}, {parent, WM_DESTROY}, {child, WM_DESTROY}};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(is_window(parent));
    EXPECT_FALSE(is_window(child));
    EXPECT_FALSE(post_message(child, WM_APP + 1, 0, 0));
    EXPECT_FALSE(destroy_window(parent));
    // The child's post and the parent's timer went with their windows, while the unrelated
    // window's post stayed.
    EXPECT_EQ(take_all(), (std::vector<std::pair<WindowHandle, uint32_t>>{{keep, WM_APP + 2}}));
}

TEST_F(WindowQueue, CreationFailsWhenCreateAnswersMinusOneOrTheClassIsUnknown) {
    create_answer = -1;
    EXPECT_EQ(make("refused"), 0u);
    // The procedure got WM_CREATE and then WM_DESTROY, so a window that refuses still gets to
    // release what it had set up.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, WM_DESTROY);
    EXPECT_FALSE(is_window(calls[0].first));
    create_answer = 0;
    EXPECT_EQ(create_window(0, "no such class", "", 0, 0, 0, 1, 1, 0, 0, nullptr), 0u);
    EXPECT_EQ(create_window(0, "cfx queue test", "", WS_CHILD, 0, 0, 1, 1, 0x1234, 0, nullptr), 0u)
        << "a parent that is no window";
    WindowClass duplicate;
    duplicate.procedure = recording_procedure;
    duplicate.class_name = "cfx queue test";
    EXPECT_FALSE(register_class(duplicate));
}

TEST_F(WindowQueue, FindWindowMatchesTopLevelClassAndTitle) {
    WindowHandle first = make("First");
    WindowHandle second = make("Second");
    WindowHandle child = make("Child", first);
    ASSERT_TRUE(first && second && child);
    EXPECT_EQ(find_window("cfx queue test", "Second"), second);
    // A null class or a null title matches anything; the part that is given must still match.
    EXPECT_EQ(find_window(nullptr, "First"), first);
    EXPECT_EQ(find_window("cfx queue test", "Child"), 0u) << "children are not found";
    // Titles are compared with regard to case.
    EXPECT_EQ(find_window("cfx queue test", "second"), 0u);
    EXPECT_EQ(find_window("other class", nullptr), 0u);

    ASSERT_TRUE(set_window_text(second, "Renamed"));
    EXPECT_EQ(window_text(second), "Renamed");
    char small[4];
    // Four bytes hold three characters and the closing zero, which the returned length leaves out.
    EXPECT_EQ(get_window_text(second, small, sizeof small), 3);
    EXPECT_STREQ(small, "Ren");
    EXPECT_EQ(find_window("cfx queue test", "Second"), 0u);
    EXPECT_EQ(find_window("cfx queue test", "Renamed"), second);
}

TEST_F(WindowQueue, AFullQueueRefusesPostsUntilItDrains) {
    WindowHandle window = make("w");
    ASSERT_TRUE(window);
    // Each post has its own number, so the check below can tell that the oldest is the one taken.
    for (int i = 0; i < message_queue_limit; ++i)
        ASSERT_TRUE(post_message(window, WM_APP, WParam(i), 0)) << i;
    EXPECT_FALSE(post_message(window, WM_APP, 0, 0));
    Message message;
    ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wparam, 0u);
    // Taking a single message is enough to make room for another.
    EXPECT_TRUE(post_message(window, WM_APP, 0, 0));
}

TEST_F(WindowQueue, ALimitedWaitEndsForAPostATimerOrTheLimit) {
    WindowHandle window = make("w");
    ASSERT_TRUE(window);
    // False means the limit passed with nothing to take; a limit of 0 only looks and returns.
    EXPECT_FALSE(wait_message_for(20)) << "nothing came: the limit ends the wait";
    EXPECT_FALSE(wait_message_for(0));

    // A post from another thread ends a wait far shorter than its limit; what waits stays.
    std::thread poster([window] {
        sleep_ms(20);
        post_message(window, WM_APP + 4, 0, 0);
    });
    const uint32_t start = time_get_time();
    EXPECT_TRUE(wait_message_for(60'000));
    poster.join();
    // The unsigned difference stays right when the counter wraps: from 4294967290 to 4 is 10. Half
    // the limit leaves ample room for a slow machine.
    EXPECT_LT(time_get_time() - start, 30'000u);
    // Waiting does not take the message, so a second wait sees it again.
    EXPECT_TRUE(wait_message_for(60'000)) << "a message already waiting ends it at once";
    Message message;
    ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_APP + 4);

    ASSERT_EQ(set_timer(window, 3, 10), 3u);
    EXPECT_TRUE(wait_message_for(60'000)) << "a timer falling due within the limit";
    ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    kill_timer(window, 3);
}

TEST_F(WindowQueue, TranslatePostsTheCharacterOfAKey) {
    WindowHandle window = make("w");
    ASSERT_TRUE(window);
    struct Case {
        uint32_t key;
        uint32_t character;  // 0: none
    };
    for (Case c :
         {Case{'A', 'a'}, Case{'7', '7'}, Case{VK_SPACE, ' '}, Case{VK_LEFT, 0}, Case{VK_F8, 0}}) {
        // Queued before the key is translated, so the character has to be placed ahead of it and
        // not merely appended.
        ASSERT_TRUE(post_message(window, WM_KEYUP, c.key, 1));  // already queued
        Message key{window, WM_KEYDOWN, c.key, 1, 0};
        // True for a key press even when the key has no character, as with the arrow and F8.
        EXPECT_TRUE(translate_message(&key));
        Message message;
        ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_REMOVE));
        if (c.character) {
            EXPECT_EQ(message.message, WM_CHAR) << c.key << ": the character comes first";
            EXPECT_EQ(message.wparam, c.character) << c.key;
            ASSERT_TRUE(peek_message(&message, 0, 0, 0, PM_REMOVE));
        }
        EXPECT_EQ(message.message, WM_KEYUP) << c.key;
    }
    // Letting a key go produces no character, and the answer is false.
    Message up{window, WM_KEYUP, 'A', 1, 0};
    EXPECT_FALSE(translate_message(&up));
}

}  // namespace
