/*
 * Advances an open menu one input at a time: start_menu_tracking makes the state, and track_menu
 * applies each mouse input itself and passes keys to track_key. The outcome is read from done and
 * chosen; once done is set, later inputs change nothing. Popups are switched through open_popup,
 * so that popup and hot change together and hot is not left as an index into the previous popup's
 * items.
 */
#include "platform/sdl/menu_tracking.h"

#include <string>

#include "platform/gdi/classic_draw.h"
#include "platform/window/virtual_keys.h"

namespace {

uint32_t lower(uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The next selectable item from `from` in the direction of step, wrapping; -1 when none is.
int step_item(const MenuPopupTemplate& popup, int from, int step) {
    if (popup.item_count <= 0) return -1;
    int i = from;
    for (int tries = 0; tries < popup.item_count; ++tries) {
        // Adding item_count keeps the sum from going negative: with 5 items, stepping -1 from 0
        // gives (0 - 1 + 5) % 5 = 4. The last try lands on the starting item again, so a sole
        // selectable item stays lit.
        i = (i + step + popup.item_count) % popup.item_count;
        if (menu_item_selectable(popup.items[i])) return i;
    }
    return -1;
}

void open_popup(MenuTracking& t, int popup, bool at_first_item) {
    t.popup = popup;
    t.hot = at_first_item ? step_item(t.menu->popups[popup], -1, 1) : -1;
}

void track_key(MenuTracking& t, uint32_t vk) {
    const MenuPopupTemplate& current = t.menu->popups[t.popup];
    switch (vk) {
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            t.done = true;
            return;
        case VK_UP:
            // With nothing lit, Up starts from 0 and so tries the last item first, while Down
            // starts from -1 and tries item 0.
            t.hot = step_item(current, t.hot < 0 ? 0 : t.hot, -1);
            return;
        case VK_DOWN:
            t.hot = step_item(current, t.hot < 0 ? -1 : t.hot, 1);
            return;
        case VK_LEFT:
        case VK_RIGHT: {
            int count = t.menu->popup_count;
            // The count is above zero here because track_menu has checked popup against it.
            open_popup(t, (t.popup + (vk == VK_LEFT ? -1 : 1) + count) % count, true);
            return;
        }
        case VK_RETURN:
        case VK_SPACE:
            // With nothing lit the menu still closes, and chosen stays 0.
            if (t.hot >= 0) t.chosen = current.items[t.hot].id;
            t.done = true;
            return;
        default:
            if (vk < 'A' || vk > 'Z') return;
            // Of items sharing the letter, the last one is chosen.
            for (int i = 0; i < current.item_count; ++i) {
                if (menu_item_selectable(current.items[i]) &&
                    menu_mnemonic(current.items[i].text) == lower(vk)) {
                    t.chosen = current.items[i].id;
                    t.done = true;
                }
            }
            return;
    }
}

}  // namespace

bool menu_item_selectable(const MenuItemTemplate& item) {
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

uint32_t menu_mnemonic(const char* text) {
    int marked = -1;
    std::string plain = strip_mnemonic(text ? text : "", &marked);
    // The cast keeps a character above 127 from turning into a huge value where char is signed.
    return marked >= 0 ? lower(uint8_t(plain[size_t(marked)])) : 0;
}

MenuTracking start_menu_tracking(const MenuTemplate* menu, int popup, bool by_keyboard) {
    MenuTracking t;
    t.menu = menu;
    // By keyboard this indexes the popup at once, so menu must be set and popup in range.
    open_popup(t, popup, by_keyboard);
    t.dragging = !by_keyboard;
    return t;
}

void track_menu(MenuTracking& t, const MenuInput& input) {
    if (t.done || !t.menu || t.popup < 0 || t.popup >= t.menu->popup_count) {
        t.done = true;
        return;
    }
    const MenuPopupTemplate& current = t.menu->popups[t.popup];
    bool over_item = input.item >= 0 && input.item < current.item_count;
    switch (input.kind) {
        case MenuInput::lost:
            t.done = true;
            return;
        case MenuInput::move:
            // Moving off the items keeps the last one lit; moving onto an unselectable one clears
            // it.
            if (over_item)
                t.hot = menu_item_selectable(current.items[input.item]) ? input.item : -1;
            if (input.on_bar && input.title >= 0 && input.title != t.popup)
                open_popup(t, input.title, false);
            return;
        case MenuInput::press:
            if (input.on_bar) {
                // Its own title again, or beside the titles, closes the menu.
                if (input.title == t.popup || input.title < 0) {
                    t.done = true;
                } else {
                    open_popup(t, input.title, false);
                    t.dragging = true;
                }
            } else if (!over_item) {
                t.done = true;
            }
            return;
        case MenuInput::release:
            // A release on an unselectable item leaves the menu open.
            if (over_item && menu_item_selectable(current.items[input.item])) {
                t.chosen = current.items[input.item].id;
                t.done = true;
            } else if (t.dragging && !input.on_bar && !over_item) {
                t.done = true;
            }
            // A release on the title therefore only ends the drag, and a later click can choose.
            t.dragging = false;
            return;
        case MenuInput::key:
            track_key(t, input.virtual_key);
            return;
    }
}
