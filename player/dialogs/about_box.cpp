/*
 * Fills and runs the modal About box. The dialog procedure sets both text lines when the box
 * opens, ends the box on a command, and has the windowed show present its frame again when the box
 * is moved.
 */
#include "player/dialogs/about_box.h"

#include "platform/ui/dialog.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/resources/supercfg_templates.h"
#include "player/shell/wallpaper.h"
#include "player/startup/startup_state.h"

#ifndef CFX_PACK_VERSION
#error "CFX_PACK_VERSION names the pack's version"
#endif

std::string about_line(const char* version, const std::string& web_address) {
    // The line is narrow: the address without its scheme and closing slash still says where.
    std::string address = web_address;
    // rfind from position 0 can match only at the very start, so a scheme further inside the
    // address stays.
    for (const char* scheme : {"https://", "http://"})
        if (address.rfind(scheme, 0) == 0) address.erase(0, std::string(scheme).size());
    if (!address.empty() && address.back() == '/') address.pop_back();
    // A null version leaves its place empty, since a string cannot be built from null.
    return std::string("Version ") + (version ? version : "") + "  " + address;
}

intptr_t about_procedure(WindowHandle box, uint32_t message, WParam wparam, LParam) {
    switch (message) {
        case WM_INITDIALOG:
            set_dlg_item_text(box, about_title_id, startup::state().show_title.c_str());
            set_dlg_item_text(box, about_line_id,
                              about_line(CFX_PACK_VERSION, product_web_page()).c_str());
            return 1;
        case WM_COMMAND:
            // Whatever control sent the command, its id ends the box and becomes the result of
            // run_about_box.
            end_dialog(box, intptr_t(low_word(wparam)));
            return 1;
        case WM_MOVE:
            // The box may have uncovered part of the show: its last frame goes up again.
            if (!display::state().full_screen && display::state().display)
                display::state().display->present();
            return 0;
        default:
            return 0;
    }
}

intptr_t run_about_box(WindowHandle owner) {
    return dialog_box(&about_box_template, owner, about_procedure);
}
