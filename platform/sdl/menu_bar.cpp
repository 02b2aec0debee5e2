// Menus, the menu bar the layer draws above a window's client area, its popups, and the
// accelerator tables.

#include <map>
#include <vector>

#include "platform/gdi/classic_draw.h"
#include "platform/gdi/font.h"
#include "platform/sdl/menu_tracking.h"
#include "platform/sdl/screen_state.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"

namespace {

// Keeps the registered menu and accelerator tables by id, hands out menu handles, and draws the
// bar and its popups straight into the native window's pixels. The maps hold pointers to the
// program's tables, not copies, and live in function statics, so they exist as soon as anything
// registers. Drawing and hit testing both measure with title_edges and layout_popup, which keeps
// what is seen and what is clicked the same. While a popup is open, run_menu_loop takes the events
// itself: it repaints, waits, lets menu_input_of describe the event and track_menu act on it, then
// cleans up and posts the choice.
std::map<int, const MenuTemplate*>& menu_resources() {
    static std::map<int, const MenuTemplate*> resources;
    return resources;
}
std::map<int, const AcceleratorTable*>& accelerator_resources() {
    static std::map<int, const AcceleratorTable*> resources;
    return resources;
}
std::map<MenuHandle, const MenuTemplate*>& menus() {
    static std::map<MenuHandle, const MenuTemplate*> made;
    return made;
}
// Starts at 1 because 0 stands for no menu; loading the same template twice gives two handles.
MenuHandle next_menu = 1;

constexpr int title_padding = 6;  // left and right of a title in the bar
constexpr int item_height = 17;
constexpr int separator_height = 8;
constexpr int popup_margin = 3;
constexpr int item_indent = 17;  // room for a check mark, as classic popups keep
constexpr int shortcut_gap = 24;

// Covers the bar as well as the client area, with the depth of the window's own pixels in place of
// the screen's. Null when the pixels can't be had, and callers then draw nothing.
std::unique_ptr<DeviceContext> whole_window_dc(ScreenWindow& top) {
    PixelView view;
    if (!native_pixels(top, &view)) return nullptr;
    DeviceCaps caps = screen_device_caps();
    caps.bits_pixel = view.layout.bits_per_pixel;
    return create_view_dc(view, caps);
}

// Left edges of the titles in the bar, one more for the end of the last.
std::vector<int> title_edges(DeviceContext* dc, const MenuTemplate* menu) {
    // Titles 20 and 30 wide, with 6 of padding on both sides, give the edges 0, 32 and 74. The
    // extra last edge lets title i always span edges i to i + 1.
    std::vector<int> edges{0};
    for (int i = 0; i < menu->popup_count; ++i)
        edges.push_back(edges.back() + text_width(dc, menu->popups[i].text) + 2 * title_padding);
    return edges;
}

// "&Open\tCtrl+O" gives the label "&Open" and the shortcut "Ctrl+O"; without a tab the shortcut is
// cleared, and a null text counts as empty.
std::string label_of(const MenuItemTemplate& item, std::string* shortcut) {
    std::string text = item.text ? item.text : "";
    size_t tab = text.find('\t');
    *shortcut = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    return tab == std::string::npos ? text : text.substr(0, tab);
}

uint32_t lower(uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Holds one rect for each item, separators included, so an index means the same here and in the
// template.
struct PopupLayout {
    Rect box;
    std::vector<Rect> items;  // in native-window coordinates
};

PopupLayout layout_popup(DeviceContext* dc, const MenuPopupTemplate& popup, int x, int y) {
    int label_width = 0, shortcut_width = 0;
    for (int i = 0; i < popup.item_count; ++i) {
        std::string shortcut;
        std::string label = label_of(popup.items[i], &shortcut);
        label_width = std::max(label_width, text_width(dc, label));
        shortcut_width = std::max(shortcut_width, text_width(dc, shortcut));
    }
    // A widest label of 60 and a widest shortcut of 40 give 17 + 60 + 24 + 40 + 17 + 6 = 164;
    // without any shortcut the gap goes too and 100 remain.
    int width = item_indent + label_width + (shortcut_width ? shortcut_gap + shortcut_width : 0) +
                item_indent + 2 * popup_margin;
    PopupLayout layout;
    int cy = y + popup_margin;
    for (int i = 0; i < popup.item_count; ++i) {
        // For a popup at y 20 the first row starts at 23; an item then ends at 40, a separator
        // after it at 48, and the box at 51.
        int h = (popup.items[i].flags & MF_SEPARATOR) ? separator_height : item_height;
        layout.items.push_back(Rect{x + popup_margin, cy, x + width - popup_margin, cy + h});
        cy += h;
    }
    layout.box = Rect{x, y, x + width, cy + popup_margin};
    return layout;
}

void draw_popup(DeviceContext* dc, const MenuPopupTemplate& popup, const PopupLayout& layout,
                int hot) {
    fill_rect(dc, layout.box, colour_face);
    draw_raised_edge(dc, layout.box);
    int text_h = text_height(dc);
    for (int i = 0; i < popup.item_count; ++i) {
        const MenuItemTemplate& item = popup.items[i];
        const Rect& r = layout.items[size_t(i)];
        if (item.flags & MF_SEPARATOR) {
            draw_etched_line(dc, r.left + 1, r.right - 1, r.top + separator_height / 2 - 1);
            continue;
        }
        std::string shortcut;
        std::string label = label_of(item, &shortcut);
        int ty = r.top + (r.height() - text_h) / 2;
        bool grey = !menu_item_selectable(item);
        COLORREF colour = colour_text;
        // A greyed item gets no highlight even when it is the hot one.
        if (i == hot && !grey) {
            fill_rect(dc, r, colour_selection);
            colour = colour_selection_text;
        }
        // Measured back from the right edge, so shortcuts of different lengths end in one column.
        int shortcut_x = r.right - item_indent - text_width(dc, shortcut);
        if (grey) {
            draw_disabled_text_at(dc, r.left + item_indent, ty, label);
            draw_disabled_text_at(dc, shortcut_x, ty, shortcut);
        } else {
            draw_text_at(dc, r.left + item_indent, ty, label, colour);
            draw_text_at(dc, shortcut_x, ty, shortcut, colour);
        }
    }
}

// Separators and greyed items are found as well, so a hit alone does not mean the item can be
// chosen; the margin around the rows gives -1.
int item_at(const PopupLayout& layout, const MenuPopupTemplate& popup, int x, int y) {
    for (int i = 0; i < popup.item_count; ++i) {
        const Rect& r = layout.items[size_t(i)];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
    }
    return -1;
}

// The pixels of the native window, to put back what the popup covered.
struct SavedPixels {
    // Kept for its size and layout, which restore compares; the pixels themselves are copied,
    // since drawing the popup overwrites them.
    PixelView view;
    std::vector<uint8_t> bytes;
    void save(const PixelView& v) {
        view = v;
        // Rows are packed without the padding a surface may have between them, so both copies ask
        // row(y) for the start of each line.
        size_t row = size_t(v.width) * size_t(v.layout.bytes_per_pixel());
        bytes.resize(row * size_t(v.height));
        for (int y = 0; y < v.height; ++y)
            std::copy(v.row(y), v.row(y) + row, bytes.data() + row * size_t(y));
    }
    void restore(const PixelView& v) const {
        // After a change of size or pixel format the saved bytes no longer fit, so nothing is put
        // back.
        if (v.width != view.width || v.height != view.height || !(v.layout == view.layout)) return;
        size_t row = size_t(v.width) * size_t(v.layout.bytes_per_pixel());
        for (int y = 0; y < v.height; ++y)
            std::copy(bytes.data() + row * size_t(y), bytes.data() + row * size_t(y + 1), v.row(y));
    }
};

}  // namespace

// Registering an id again replaces its table for later loads; menus already loaded keep the
// template they were made from.
void register_menu_resource(int id, const MenuTemplate* menu) {
    menu_resources()[id] = menu;
}

void register_accelerator_resource(int id, const AcceleratorTable* table) {
    accelerator_resources()[id] = table;
}

MenuHandle load_menu(int id) {
    auto it = menu_resources().find(id);
    if (it == menu_resources().end() || !it->second) return 0;
    MenuHandle handle = next_menu++;
    menus()[handle] = it->second;
    return handle;
}

bool destroy_menu(MenuHandle menu) {
    // Windows let go of the menu before it is erased, so none is left holding a dead handle.
    for (auto& [handle, window] : screen_state().windows)
        if (window.menu == menu) window.menu = 0;
    return menus().erase(menu) > 0;
}

const MenuTemplate* menu_template_of(MenuHandle menu) {
    auto it = menus().find(menu);
    return it == menus().end() ? nullptr : it->second;
}

bool set_menu(WindowHandle handle, MenuHandle menu) {
    ScreenWindow* window = find_screen_window(handle);
    // A handle that is not loaded is refused before anything changes; 0 is let through, as it
    // removes the bar.
    if (!window || !window->top_level || (menu && !menu_template_of(menu))) return false;
    // Without this early return, giving a window the menu it already has would erase that menu as
    // the old one below.
    if (window->menu == menu) return true;
    Rect outer, client;
    get_window_rect(handle, &outer);
    // Read while the old menu is still in place, as this is the size to keep.
    get_client_rect(handle, &client);
    MenuHandle old = window->menu;
    window->menu = menu;
    if (old) menus().erase(old);
    // The client area keeps its size; the window grows or shrinks by the bar.
    Rect wanted = client;
    adjust_window_rect(&wanted, uint32_t(get_window_long_ptr(handle, GWL_STYLE)), menu != 0);
    // A full-screen window must go on filling the screen, so it is not resized for the bar.
    if (!window->full_screen)
        set_window_pos(handle, 0, 0, 0, wanted.width(), wanted.height(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Looked up again, as the window may be gone after the resize.
    if ((window = find_screen_window(handle))) {
        draw_menu_bar(*window, -1);
        invalidate_tree(handle);
    }
    return true;
}

MenuHandle get_menu(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    return window ? window->menu : 0;
}

const AcceleratorTable* load_accelerators(int id) {
    auto it = accelerator_resources().find(id);
    return it == accelerator_resources().end() ? nullptr : it->second;
}

bool translate_accelerator(WindowHandle window, const AcceleratorTable* table,
                           const Message* message) {
    if (!table || !message || !window) return false;
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
    bool ours = false;
    // Walks from the message's window up through its parents, so a key typed into a child counts
    // for the window that owns the table.
    for (WindowHandle w = message->window; w; w = get_parent(w))
        ours = ours || w == window;
    if (!ours) return false;
    // Alt comes from the context bit translate_key put into the message; the message has no such
    // bit for Ctrl and Shift, so those come from the recorded modifiers.
    bool alt = (message->lparam & (LParam(1) << 29)) != 0;
    uint16_t mods = screen_state().modifiers;
    bool control = (mods & KMOD_CTRL) != 0;
    bool shift = (mods & KMOD_SHIFT) != 0;
    for (int i = 0; i < table->count; ++i) {
        const Accelerator& entry = table->entries[i];
        uint32_t key = entry.key;
        // The virtual-key code of a letter is its capital, so an entry of 'c' or 'C' is compared
        // as 0x43.
        if (!(entry.flags & FVIRTKEY)) key = lower(key) - 'a' + 'A';  // character entries
        if (key != message->wparam) continue;
        // The match is exact: Ctrl+Shift+S does not fire an entry for Ctrl+S, and the search goes
        // on to later entries.
        if (alt != ((entry.flags & FALT) != 0) || control != ((entry.flags & FCONTROL) != 0) ||
            shift != ((entry.flags & FSHIFT) != 0))
            continue;
        send_message(window, WM_COMMAND, make_wparam(entry.command, 1), 0);
        return true;
    }
    return false;
}

// A hot_popup of -1 draws every title flat; otherwise that title gets the sunken edge of an open
// popup.
void draw_menu_bar(ScreenWindow& top, int hot_popup) {
    const MenuTemplate* menu = menu_template_of(top.menu);
    if (!menu || shown_bar_height(top) == 0 || !top.sdl) return;
    auto dc = whole_window_dc(top);
    if (!dc) return;
    PixelView view;
    native_pixels(top, &view);
    Rect bar{0, 0, view.width, menu_bar_height};
    fill_rect(dc.get(), bar, colour_face);
    std::vector<int> edges = title_edges(dc.get(), menu);
    int ty = (menu_bar_height - text_height(dc.get())) / 2;
    for (int i = 0; i < menu->popup_count; ++i) {
        Rect title{edges[size_t(i)], 1, edges[size_t(i) + 1], menu_bar_height - 1};
        if (i == hot_popup) draw_sunken_edge(dc.get(), title);
        draw_text_at(dc.get(), title.left + title_padding, ty, menu->popups[i].text, colour_text);
    }
    show_native_rect(top, bar);
}

// Needs a device context just to measure the titles, since the edges depend on the font. A point
// to the right of the last title answers -1.
int popup_at(ScreenWindow& top, int x) {
    const MenuTemplate* menu = menu_template_of(top.menu);
    auto dc = menu ? whole_window_dc(top) : nullptr;
    if (!dc) return -1;
    std::vector<int> edges = title_edges(dc.get(), menu);
    for (int i = 0; i < menu->popup_count; ++i)
        if (x >= edges[size_t(i)] && x < edges[size_t(i) + 1]) return i;
    return -1;
}

int popup_with_mnemonic(ScreenWindow& top, uint32_t character) {
    const MenuTemplate* menu = menu_template_of(top.menu);
    if (!menu) return -1;
    for (int i = 0; i < menu->popup_count; ++i)
        if (menu_mnemonic(menu->popups[i].text) == lower(character)) return i;
    return -1;
}

namespace {

// The menu tracker's view of an SDL event of the popup's window; false for events it ignores.
bool menu_input_of(const SDL_Event& event, uint32_t sdl_id, ScreenWindow& top,
                   const PopupLayout& layout, const MenuPopupTemplate& current, MenuInput* input) {
    auto point = [&](MenuInput::Kind kind, int x, int y) {
        input->kind = kind;
        // The popup starts at menu_bar_height, so a point on the bar is never on an item as well.
        input->on_bar = y < menu_bar_height;
        input->title = input->on_bar ? popup_at(top, x) : -1;
        input->item = item_at(layout, current, x, y);
        return true;
    };
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.windowID != sdl_id) return false;
            switch (event.window.event) {
                // Each of these takes the screen or the size away from under the popup, so they
                // all end the menu.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_CLOSE:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    input->kind = MenuInput::lost;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEMOTION:
            return event.motion.windowID == sdl_id &&
                   point(MenuInput::move, event.motion.x, event.motion.y);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID == sdl_id &&
                   point(event.type == SDL_MOUSEBUTTONDOWN ? MenuInput::press : MenuInput::release,
                         event.button.x, event.button.y);
        case SDL_KEYDOWN:
            if (event.key.windowID != sdl_id) return false;
            input->kind = MenuInput::key;
            input->virtual_key = virtual_key_of(event.key.keysym);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The popup runs its own loop over the native events, as menus do: nothing else of the program
// runs meanwhile, and the chosen command is posted when the popup has closed.
void run_menu_loop(WindowHandle handle, int popup, bool by_keyboard) {
    ScreenWindow* top = find_screen_window(handle);
    const MenuTemplate* menu = top ? menu_template_of(top->menu) : nullptr;
    if (!menu || popup < 0 || popup >= menu->popup_count || !top->sdl) return;
    PixelView view;
    if (!native_pixels(*top, &view)) return;
    // Saved once, before the popup is first drawn, and put back on each pass; otherwise moving to
    // another title would leave the earlier popup standing.
    SavedPixels saved;
    saved.save(view);
    MenuTracking tracking = start_menu_tracking(menu, popup, by_keyboard);
    uint32_t sdl_id = SDL_GetWindowID(top->sdl);
    while (!tracking.done) {
        // An event handled in the last pass may have destroyed the window, so the pointer is
        // fetched anew. Leaving here posts no command.
        top = find_screen_window(handle);
        if (!top || !top->sdl || !native_pixels(*top, &view)) return;
        saved.restore(view);
        auto dc = whole_window_dc(*top);
        if (!dc) return;
        std::vector<int> edges = title_edges(dc.get(), menu);
        const MenuPopupTemplate& current = menu->popups[tracking.popup];
        // The popup hangs from the left edge of its title, right below the bar.
        PopupLayout layout =
            layout_popup(dc.get(), current, edges[size_t(tracking.popup)], menu_bar_height);
        draw_menu_bar(*top, tracking.popup);
        draw_popup(dc.get(), current, layout, tracking.hot);
        SDL_UpdateWindowSurface(top->sdl);

        SDL_Event event;
        MenuInput input;
        // The timeout brings a repaint at least every half second even without input, and a check
        // that the window still exists. Events the menu ignores are taken from the queue and
        // dropped.
        if (!SDL_WaitEventTimeout(&event, 500) ||
            !menu_input_of(event, sdl_id, *top, layout, current, &input))
            continue;
        // The window hears of what took the menu away.
        if (input.kind == MenuInput::lost) translate_event(event);
        track_menu(tracking, input);
    }
    top = find_screen_window(handle);
    if (top && top->sdl && native_pixels(*top, &view)) {
        saved.restore(view);
        draw_menu_bar(*top, -1);
        SDL_UpdateWindowSurface(top->sdl);
        // The saved pixels date from when the menu opened, so the client areas are painted afresh.
        invalidate_tree(handle);
    }
    // 0 stands for nothing chosen, so an item with id 0 can't post a command.
    if (tracking.chosen) post_message(handle, WM_COMMAND, make_wparam(tracking.chosen, 0), 0);
}
