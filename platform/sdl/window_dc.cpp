/*
 * Lends out drawing contexts over a window's locked pixels. Releasing one unlocks them with the
 * rectangle that was drawn on, so a successful get_dc needs a matching release_dc.
 */
#include "platform/sdl/window_dc.h"

#include "platform/sdl/screen_state.h"

void note_screen_caps(int width, int height, int bits_per_pixel) {
    DeviceCaps caps;
    caps.horz_res = width;
    caps.vert_res = height;
    caps.bits_pixel = bits_per_pixel;
    set_screen_device_caps(caps);
}

std::unique_ptr<DeviceContext> get_dc(WindowHandle window) {
    PixelView view;
    if (!lock_window_pixels(window, &view)) return nullptr;
    DeviceCaps caps = screen_device_caps();
    // The depth comes from the locked pixels, not from the recorded screen.
    caps.bits_pixel = view.layout.bits_per_pixel;
    return create_view_dc(view, caps);
}

bool release_dc(WindowHandle window, std::unique_ptr<DeviceContext> dc) {
    if (!dc) return false;
    unlock_window_pixels(window, dc->touched_rect());
    return true;
}
