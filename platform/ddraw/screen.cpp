/*
 * Keeps a non-owning pointer to the installed screen; each lookup falls back to the SDL default
 * while that pointer is null.
 */
#include "platform/ddraw/screen.h"

#include "platform/ddraw/sdl_screen.h"

namespace {

Screen* installed_screen = nullptr;

}  // namespace

std::vector<Rect> Screen::monitors() {
    const ScreenMode desktop = desktop_mode();
    return {Rect{0, 0, desktop.width, desktop.height}};
}

void set_screen(Screen* screen) {
    installed_screen = screen;
}

Screen* current_screen() {
    return installed_screen ? installed_screen : default_sdl_screen();
}
