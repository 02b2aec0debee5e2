/*
 * Draws one frame of the current movie into the Configure dialog's preview control.
 * draw_dialog_preview composes a picture, copies it into a 32-bit bitmap kept between calls, and
 * present() puts that bitmap on the control by the chosen zoom mode. The display state remembers
 * the size index, mode and effects level last used, so that the bitmap, background and effects are
 * renewed only on a change. The flags preview_rebuild and preview_new_picture ask for that renewal
 * from outside.
 */
#include "player/display/dialog_preview.h"

#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/sdl/screen_windows.h"
#include "platform/sdl/window_dc.h"
#include "platform/ui/dialog.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/display/display_state.h"
#include "player/display/frame_presentation.h"
#include "player/display/info_text.h"
#include "player/picture/picture.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace {

// Without whole, only 17 columns at each side are painted: for a width of 200 these are 0 to 16
// and 183 to 199.
void paint_background(DeviceContext* dc, int width, int height, bool whole) {
    const COLORREF face = rgb(212, 208, 200);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (whole || x <= 16 || x >= width - 17) set_pixel(dc, x, y, face);
}

void present(DeviceContext* target, const DeviceContext* source, int client_width,
             int client_height) {
    // Read afresh on each call, so a changed zoom mode shows with the next frame.
    const int mode = data::state().settings.fullscrn_blt_mode;
    if (mode == 1) {
        stretch_blt(target, 0, 0, client_width, client_height, source, 0, 0,
                    show::state().frame_width, show::state().frame_height, SRCCOPY);
    } else if (mode == 2) {
        // Centres the unscaled frame: a frame 300 wide in a client area of 320 starts at x = 10.
        const int x = (client_width - show::state().frame_width) / 2;
        const int y = (client_height - show::state().frame_height) / 2;
        // The copy leaves the area around the frame untouched, so that area is painted once on
        // entering this mode, not on each frame, which would flicker. With y not 0 there are also
        // strips above and below, hence the whole area.
        if (display::state().last_mode_drawn != 2)
            paint_background(target, client_width, client_height, y != 0);
        bit_blt(target, x, y, show::state().frame_width, show::state().frame_height, source, 0, 0,
                SRCCOPY);
    } else if (client_width > 18) {
        // Leaves 9 pixels free at the left and right; the test above keeps the remaining width
        // positive.
        stretch_blt(target, 9, 0, client_width - 18, client_height, source, 0, 0,
                    show::state().frame_width, show::state().frame_height, SRCCOPY);
    }
    display::state().last_mode_drawn = mode;
}

}  // namespace

void delete_preview_bitmap() {
    display::state().preview_bitmap.reset();
    // -1 makes the next comparison with a real index, mode or level come out as a change.
    display::state().last_size_index = -1;
    display::state().last_mode_drawn = -1;
    display::state().last_effects_level = -1;
}

void draw_dialog_preview(WindowHandle dialog, bool* settings_changed) {
    show::state().effects_time = 0;
    // Must run before the two flags are cleared below. It passes null because this call only
    // renews the composer's state; the frame to draw is fetched further down.
    if (display::state().preview_rebuild || display::state().preview_new_picture)
        compose_frame(nullptr, true, true, true);
    if (data::state().live_screensize_index != display::state().last_size_index ||
        display::state().preview_new_picture) {
        // Dropping the bitmap is what makes the size be fitted again below. The mode is forgotten
        // too, so that a smaller frame does not leave parts of the old one standing around it.
        display::state().preview_bitmap.reset();
        display::state().last_size_index = data::state().live_screensize_index;
        display::state().last_mode_drawn = -1;
    }
    display::state().preview_rebuild = false;
    display::state().preview_new_picture = false;

    WindowHandle control = get_dlg_item(dialog, preview_control_id);
    Rect client;
    if (!control || !get_client_rect(control, &client) || client.right < 1 || client.bottom < 1)
        return;
    if (!display::state().preview_bitmap) {
        // Sets the frame size that the bitmap is then made with, so it must come first.
        fit_frame_size(client.right, client.bottom);
        startup::state().display_width = show::state().frame_width;
        startup::state().display_height = show::state().frame_height;
        display::state().preview_bitmap =
            create_dib_section(show::state().frame_width, show::state().frame_height, 32, nullptr);
    }
    // From here back, a return leaves settings_changed set, so the change is still applied on a
    // later call.
    if (!display::state().preview_bitmap || !display::state().preview_bitmap->bits()) return;
    std::unique_ptr<DeviceContext> dc = get_dc(control);
    if (!dc) return;
    startup::state().display_bpp =
        get_device_caps(dc.get(), BITSPIXEL) * get_device_caps(dc.get(), PLANES);

    // Only borrows the picture. The depth test is owned by depth_test, which therefore has to live
    // until the copy is done.
    Picture* frame = nullptr;
    std::unique_ptr<Picture> depth_test;
    // This branch leaves settings_changed alone, so changes made while the test shows are composed
    // once it is switched off.
    if (data::state().settings.show_depth_test) {
        depth_test =
            std::make_unique<Picture>(show::state().frame_width, show::state().frame_height, 0u);
        draw_depth_test(*depth_test);
        frame = depth_test.get();
    } else if (*settings_changed) {
        // Effects are reset only when their level changed; other settings renew the frame without
        // that.
        const bool reset =
            data::state().settings.effects_level != display::state().last_effects_level;
        display::state().last_effects_level = data::state().settings.effects_level;
        compose_frame(&frame, true, true, reset);
        *settings_changed = false;
    } else {
        compose_frame(&frame, true, false, false);
    }

    // A frame of another size than the bitmap (a movie that failed to load) is left out.
    if (frame && frame->width == display::state().preview_bitmap->width() &&
        frame->height == display::state().preview_bitmap->height()) {
        frame->copy_flipped_to(display::state().preview_bitmap->bits());
        std::unique_ptr<DeviceContext> memory = create_compatible_dc(dc.get());
        if (memory) {
            select_object(memory.get(), display::state().preview_bitmap.get());
            present(dc.get(), memory.get(), client.right, client.bottom);
            // Takes the bitmap out of the memory context before the context is destroyed, since
            // the bitmap outlives it.
            select_object(memory.get(), nullptr);
        }
    }
    // Nothing returns between get_dc and this line, so the context is given back whether or not a
    // frame was drawn.
    release_dc(control, std::move(dc));

    if (data::state().live_info_mode != 0 || display::state().info_fixed) {
        update_info_text(false, false);
        set_window_text(dialog, display::state().info_text);
    }
}
