#pragma once
// What a popup menu does with the input while it is open: which popup and item are lit, when it
// closes and with which command. No drawing and no display: the menu loop feeds it inputs with
// the hit tests already made, and draws what it says.

#include <cstdint>

#include "platform/sdl/menu.h"

struct MenuInput {
    enum Kind { move, press, release, key, lost };  // lost: the window lost focus, hid, closed
    Kind kind = move;
    bool on_bar = false;  // the point lies on the menu bar
    int title = -1;       // the bar's title under the point, -1 for none
    int item = -1;        // the open popup's item under the point, -1 for none
    uint32_t virtual_key = 0;
};

struct MenuTracking {
    const MenuTemplate* menu = nullptr;
    int popup = 0;          // the open popup
    int hot = -1;           // its lit item, -1 for none
    bool dragging = false;  // a press on a title may be released on an item
    bool done = false;
    uint32_t chosen = 0;  // the command of the item chosen, 0 for none
};

// An item that can be chosen (not a separator, not greyed or disabled).
bool menu_item_selectable(const MenuItemTemplate& item);
// The underlined letter of a text ("&F" marks f), lower case; 0 for none.
uint32_t menu_mnemonic(const char* text);

// Opening the popup: from the keyboard at its first selectable item, by a press on its title
// with nothing lit and a release on an item choosing it.
MenuTracking start_menu_tracking(const MenuTemplate* menu, int popup, bool by_keyboard);
void track_menu(MenuTracking& tracking, const MenuInput& input);
