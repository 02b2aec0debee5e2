// The popup menu's tracking of input, without a display: which popup and item are lit, when it
// closes and which command it chooses.

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/menu_tracking.h"
#include "platform/window/virtual_keys.h"

namespace {

// Only items 1 and 4 can be selected. The separator in front makes the first selectable item
// differ from index 0.
const MenuItemTemplate file_items[] = {
    {MF_SEPARATOR, 0, ""},    {MF_STRING, 11, "&Open"}, {MF_SEPARATOR, 0, ""},
    {MF_GRAYED, 12, "&Save"}, {MF_STRING, 13, "E&xit"},
};
const MenuItemTemplate edit_items[] = {
    {MF_STRING, 21, "&Copy"},
    {MF_STRING, 22, "&Cut"},  // the same letter: the last of them is chosen
    {MF_DISABLED, 23, "&Paste"},
};
// The counts are written by hand and have to follow the lengths of the arrays above.
const MenuPopupTemplate popups[] = {{"&File", file_items, 5}, {"&Edit", edit_items, 3}};
const MenuTemplate menu{popups, 2};

MenuInput key(uint32_t vk) {
    MenuInput input;
    input.kind = MenuInput::key;
    input.virtual_key = vk;
    return input;
}
// A title of -2 means the pointer is not on the bar. It can't be -1, because that already stands
// for a place on the bar beside the titles.
MenuInput pointer(MenuInput::Kind kind, int item, int title = -2) {
    MenuInput input;
    input.kind = kind;
    input.on_bar = title != -2;
    input.title = title == -2 ? -1 : title;
    input.item = item;
    return input;
}
MenuInput on_bar(MenuInput::Kind kind, int title) {
    return pointer(kind, -1, title);
}

// Each case opens a popup, feeds its inputs in order and compares the final state. An index of -1
// means no item is lit, and a chosen value of 0 means no command, so no real command may have the
// id 0.
struct Case {
    const char* what;
    int popup;
    bool by_keyboard;
    std::vector<MenuInput> inputs;
    int popup_after, hot_after;
    bool done;
    uint32_t chosen;
};

TEST(MenuTracking, InputsLightItemsSwitchPopupsAndChooseCommands) {
    const MenuInput lost{MenuInput::lost};
    // How the menu was opened decides what a release beside the popup does. A press on a title
    // starts a drag, and such a release closes the menu; after opening by keyboard there is no
    // drag and it stays open. The first release ends the drag even on greyed item 3, so a second
    // one beside the popup keeps the menu. Pressing another title starts a drag too, which is why
    // the release on item 0 then chooses 21.
    const Case cases[] = {
        {"keyboard opens at the first selectable item", 0, true, {}, 0, 1, false, 0},
        {"a press opens with nothing lit", 0, false, {}, 0, -1, false, 0},
        {"down skips separators and greyed items", 0, true, {key(VK_DOWN)}, 0, 4, false, 0},
        {"down wraps round", 0, true, {key(VK_DOWN), key(VK_DOWN)}, 0, 1, false, 0},
        {"up with nothing lit goes to the last item", 0, false, {key(VK_UP)}, 0, 4, false, 0},
        {"right opens the next popup at its first item", 0, true, {key(VK_RIGHT)}, 1, 0, false, 0},
        {"left wraps to the last popup", 0, true, {key(VK_LEFT)}, 1, 0, false, 0},
        {"return chooses the lit item", 0, true, {key(VK_DOWN), key(VK_RETURN)}, 0, 4, true, 13},
        {"return with nothing lit closes", 0, false, {key(VK_RETURN)}, 0, -1, true, 0},
        {"escape closes without a command", 0, true, {key(VK_ESCAPE)}, 0, 1, true, 0},
        {"alt closes", 0, true, {key(VK_MENU)}, 0, 1, true, 0},
        {"a letter chooses its item", 0, true, {key('X')}, 0, 1, true, 13},
        {"a greyed item's letter does nothing", 0, true, {key('S')}, 0, 1, false, 0},
        {"of two items with one letter the last", 1, true, {key('C')}, 1, 0, true, 22},
        {"a disabled item's letter does nothing", 1, true, {key('P')}, 1, 0, false, 0},
        {"press on a title, release on an item",
         0,
         false,
         {pointer(MenuInput::move, 4), pointer(MenuInput::release, 4)},
         0,
         4,
         true,
         13},
        {"release on a greyed item keeps the menu",
         0,
         false,
         {pointer(MenuInput::move, 3), pointer(MenuInput::release, 3)},
         0,
         -1,
         false,
         0},
        {"release beside the popup after a drag closes",
         0,
         false,
         {pointer(MenuInput::release, -1)},
         0,
         -1,
         true,
         0},
        {"release beside the popup after the keyboard keeps it",
         0,
         true,
         {pointer(MenuInput::release, -1)},
         0,
         1,
         false,
         0},
        {"a second release beside the popup keeps it",
         0,
         false,
         {pointer(MenuInput::release, 3), pointer(MenuInput::release, -1)},
         0,
         -1,
         false,
         0},
        {"press beside the popup closes", 0, true, {pointer(MenuInput::press, -1)}, 0, 1, true, 0},
        {"press on an item keeps it open", 0, true, {pointer(MenuInput::press, 1)}, 0, 1, false, 0},
        {"press on its own title closes", 0, true, {on_bar(MenuInput::press, 0)}, 0, 1, true, 0},
        {"press beside the titles closes", 0, true, {on_bar(MenuInput::press, -1)}, 0, 1, true, 0},
        {"press on another title opens it",
         0,
         true,
         {on_bar(MenuInput::press, 1), pointer(MenuInput::release, 0)},
         1,
         -1,
         true,
         21},
        {"moving over another title opens it",
         0,
         true,
         {on_bar(MenuInput::move, 1)},
         1,
         -1,
         false,
         0},
        {"moving over a separator lights nothing",
         0,
         true,
         {pointer(MenuInput::move, 2)},
         0,
         -1,
         false,
         0},
        {"moving beside the items keeps the lit one",
         0,
         true,
         {pointer(MenuInput::move, -1)},
         0,
         1,
         false,
         0},
        {"losing the window closes", 0, true, {lost}, 0, 1, true, 0},
        {"nothing counts once closed", 0, true, {key(VK_ESCAPE), key('X')}, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        // Tracking starts afresh for each case, so a case can't inherit a closed menu or a drag
        // from the one before.
        MenuTracking tracking = start_menu_tracking(&menu, c.popup, c.by_keyboard);
        // Inputs are fed even after the menu is done. In the last case 'X' follows escape and
        // would otherwise choose 13, but chosen has to stay 0.
        for (const MenuInput& input : c.inputs)
            track_menu(tracking, input);
        EXPECT_EQ(tracking.popup, c.popup_after) << c.what;
        // The lit item and the command are separate results: typing 'X' chooses 13, the command of
        // item 4, while item 1 stays lit.
        EXPECT_EQ(tracking.hot, c.hot_after) << c.what;
        EXPECT_EQ(tracking.done, c.done) << c.what;
        EXPECT_EQ(tracking.chosen, c.chosen) << c.what;
    }
}

TEST(MenuTracking, MnemonicsAndSelectableItems) {
    // The mnemonic comes back in lower case whatever the text has, while the cases above send 'X'
    // as the key, so tracking has to match the two regardless of case.
    EXPECT_EQ(menu_mnemonic("E&xit"), uint32_t('x'));
    EXPECT_EQ(menu_mnemonic("&File"), uint32_t('f'));
    // A text without an ampersand and a null text both give 0, meaning no mnemonic.
    EXPECT_EQ(menu_mnemonic("Plain"), 0u);
    EXPECT_EQ(menu_mnemonic(nullptr), 0u);
    EXPECT_TRUE(menu_item_selectable(file_items[1]));
    EXPECT_FALSE(menu_item_selectable(file_items[0]));
    // Greyed and disabled items are refused just like separators, although they have a text and a
    // command id.
    EXPECT_FALSE(menu_item_selectable(file_items[3]));
    EXPECT_FALSE(menu_item_selectable(edit_items[2]));
}

}  // namespace
