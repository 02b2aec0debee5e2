/*
 * Holds the show window's menu and accelerator table as constants, takes in the emblem file
 * through the assembler and draws the icon in memory. One function hands all four over by number.
 * Menu and accelerators meet in the command ids, so a key and a menu item with the same id ask for
 * the same thing.
 */
#include "player/resources/player_resources.h"

#include <cstdint>
#include <vector>

#include "platform/core/resources.h"
#include "platform/sdl/menu.h"
#include "platform/window/virtual_keys.h"
#include "player/data/bmp_file.h"
#include "player/resources/icon_art.h"

// The emblem file made by cfxpack at build time, taken into the program as it is.
asm(".section .rodata\n"
    ".balign 16\n"
    "cfx_emblem_begin:\n"
    ".incbin \"" CFX_EMBLEM_FILE
    "\"\n"
    "cfx_emblem_end:\n"
    ".previous\n");
// The labels exist only in the assembler block above, and extern "C" keeps the names unmangled so
// that they match. Only the addresses matter: their difference is the emblem's length.
extern "C" const uint8_t cfx_emblem_begin[];
extern "C" const uint8_t cfx_emblem_end[];

namespace {

// The text after \t is only shown; the key itself works through the accelerator table, so both
// must change together.
const MenuItemTemplate file_items[] = {
    {MF_SEPARATOR, 0, ""},
    {MF_STRING, 1000, "About"},
    {MF_SEPARATOR, 0, ""},
    {MF_SEPARATOR, 0, ""},
    {MF_STRING, 40001, "Pictovia on the WEB"},
    {MF_SEPARATOR, 0, ""},
    {MF_SEPARATOR, 0, ""},
    {MF_STRING, 1002, "Toggle Full-Screen\tAlt+Enter"},
    {MF_SEPARATOR, 0, ""},
    {MF_SEPARATOR, 0, ""},
    {MF_STRING, 1001, "E&xit\tAlt+X"},
    {MF_SEPARATOR, 0, ""},
};
const MenuPopupTemplate show_popups[] = {
    {"&File", file_items, int(sizeof file_items / sizeof file_items[0])},
};
const MenuTemplate show_menu = {show_popups, 1};

const Accelerator show_accelerator_entries[] = {
    {FVIRTKEY, VK_ESCAPE, 1001},
    {FVIRTKEY | FALT, VK_RETURN, 1002},
    {FVIRTKEY | FALT, 'X', 1001},
};
// This count is written by hand and must follow the entries.
const AcceleratorTable show_accelerators = {show_accelerator_entries, 3};

// Icon 101: the program's icon as a 32 × 32 BMP, drawn once.
std::vector<uint8_t> make_icon() {
    constexpr int icon_size = 32;
    std::vector<uint32_t> pixels(icon_size * icon_size);
    // The mask drops the alpha byte: the corner pixel (0, 0) falls in ring 1922 / 96 = 20, colour
    // 20 % 4 = 0, so 0xFFE04020 becomes 0xE04020.
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x)
            pixels[size_t(y) * icon_size + size_t(x)] = icon_pixel(x, y, icon_size) & 0xFFFFFF;
    return encode_bmp(pixels.data(), icon_size, icon_size, 0);
}

}  // namespace

void register_player_resources() {
    static bool done = false;
    if (done) return;
    done = true;
    // Static because the entries below keep a pointer into this vector's buffer, and built first
    // because they read its address and size.
    static const std::vector<uint8_t> icon_101 = make_icon();
    static const ResourceEntry entries[] = {
        {"DATA", 110, cfx_emblem_begin, size_t(cfx_emblem_end - cfx_emblem_begin)},
        {"ICON", 101, icon_101.data(), icon_101.size()},
    };
    static ResourceTable table(entries, sizeof entries / sizeof entries[0]);
    register_menu_resource(102, &show_menu);
    register_accelerator_resource(103, &show_accelerators);
}
