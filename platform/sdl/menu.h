#pragma once
// Menus and accelerator tables.
//
// A program describes its menus and accelerator tables as tables (its resources) and registers
// them by resource id. A top-level window with a menu shows a one-line menu bar drawn by the
// layer above its client area; a click on a title, Alt (or F10) and Alt with a title's
// underlined letter open its popup; choosing an item posts WM_COMMAND with the item's id.

#include <cstdint>

#include "platform/window/message_queue.h"

// Item flags.
constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_SEPARATOR = 0x0800;

// An item of a popup: its text ("&" marks the underlined letter, "\t" starts the shortcut text,
// which is drawn right-aligned) and the command it posts.
struct MenuItemTemplate {
    uint32_t flags = MF_STRING;
    uint32_t id = 0;
    const char* text = "";
};
// A title of the menu bar and its popup.
struct MenuPopupTemplate {
    const char* text = "";
    const MenuItemTemplate* items = nullptr;
    int item_count = 0;
};
struct MenuTemplate {
    const MenuPopupTemplate* popups = nullptr;
    int popup_count = 0;
};

// Accelerator flags: the key is a virtual-key code; modifiers that must be held.
constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

struct Accelerator {
    uint8_t flags = FVIRTKEY;
    uint16_t key = 0;
    uint16_t command = 0;
};
struct AcceleratorTable {
    const Accelerator* entries = nullptr;
    int count = 0;
};

// The tables live as long as the program (they are static data).
void register_menu_resource(int id, const MenuTemplate* menu);
void register_accelerator_resource(int id, const AcceleratorTable* table);

// A menu made from a registered template; 0 when there is none of that id.
using MenuHandle = uint32_t;
MenuHandle load_menu(int id);
bool destroy_menu(MenuHandle menu);
// Gives a top-level window its menu bar (0 removes it; the client area keeps its size, the
// window grows or shrinks by the bar). The window owns a menu it was given and destroys it
// with itself.
bool set_menu(WindowHandle window, MenuHandle menu);
MenuHandle get_menu(WindowHandle window);

const AcceleratorTable* load_accelerators(int id);
// A key-down (WM_KEYDOWN / WM_SYSKEYDOWN) for the window or one of its children that matches an
// entry, with exactly the entry's Alt, Ctrl and Shift held, sends WM_COMMAND (high word 1) with
// the entry's command to the window and answers true; anything else answers false.
bool translate_accelerator(WindowHandle window, const AcceleratorTable* table,
                           const Message* message);
