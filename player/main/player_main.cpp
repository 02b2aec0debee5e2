#include "player/main/player_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/millisecond_clock.h"
#include "common/sound_link.h"
#include "platform/sdl/bell.h"
#include "platform/sdl/screen_windows.h"
#include "platform/window/message_queue.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/dialogs/about_box.h"
#include "player/dialogs/configure_dialog.h"
#include "player/dialogs/supercfg_dialog.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/frame_presentation.h"
#include "player/display/info_text.h"
#include "player/resources/player_resources.h"
#include "player/shell/command_line.h"
#include "player/shell/frame_loop.h"
#include "player/shell/host_options.h"
#include "player/shell/screen_links.h"
#include "player/shell/shell_exit.h"
#include "player/shell/shell_state.h"
#include "player/shell/show_windows.h"
#include "player/shell/usage.h"
#include "player/startup/startup_state.h"

namespace {

bool cursor_position(int32_t* x, int32_t* y) {
    Point point;
    if (!get_cursor_pos(&point)) return false;
    *x = point.x;
    *y = point.y;
    return true;
}

void report_display_failure(int32_t code) {
    report_error(code);
}

void show_test_item_text(int32_t item) {
    show_message_text("%i", item);
}

bool is_show_mode(StartMode mode) {
    return mode == StartMode::WindowedShow || mode == StartMode::SaverShow ||
           mode == StartMode::Preview;
}

// The display-failure code of the shows that need a screen of their own; 0 for the other faces.
int no_display_code(StartMode mode) {
    if (mode == StartMode::WindowedShow) return exit_no_windowed_display;
    if (mode == StartMode::SaverShow) return exit_no_saver_display;
    return 0;
}

std::string playlist_failure() {
    return std::string("the playlist cannot be started: movie ") +
           std::to_string(data::state().supercfg.Actrec) + " has no usable entry in " +
           data_path("playlist.bin") + ", or " + data_path("supercfg.bin") + " is damaged";
}

// "movie 3 (/…/1/data.3) is not a JPEG picture": the current movie and why it did not load.
std::string movie_failure(MovieFault fault) {
    const std::string file =
        data_path(("data." + std::to_string(data::state().movie_number)).c_str());
    std::string text =
        "movie " + std::to_string(data::state().supercfg.Actrec) + " (" + file + ") ";
    switch (fault) {
        case MovieFault::unreadable_file:
            return text + "is missing, empty or cannot be read";
        case MovieFault::not_jpeg:
            return text + "is not a JPEG picture";
        case MovieFault::no_emblem:
            return text + "loaded, but the built-in emblem did not decode";
        case MovieFault::none:
            break;
    }
    return text + "loaded";
}

// Where nobody reads a box (the screen saver and the preview) one bad movie file must not end
// every later start: the show goes on with the next movie that loads.
bool skips_unloadable_movies() {
    return (startup::state().start_mode == StartMode::SaverShow && !startup::state().test_show) ||
           startup::state().start_mode == StartMode::Preview;
}

// Loads the current movie; where allowed, a movie that does not load is named on standard error
// and the next one in order is tried, each movie of the playlist once. The exit code, 0 once a
// movie loaded.
int load_current_movie(bool advance) {
    MovieFault fault = load_movie_or_fault();
    if (fault == MovieFault::none) return exit_normal;
    if (!skips_unloadable_movies() || fault == MovieFault::no_emblem)
        return exit_program(exit_no_movie, true, movie_failure(fault));
    std::string failure = movie_failure(fault);
    for (int32_t tried = 1; tried < data::state().supercfg.Lastrec; ++tried) {
        startup::state().movie_step_request = 1;
        advance_movie();
        std::fprintf(stderr, "cfxplayer: %s; skipped for movie %d\n", failure.c_str(),
                     data::state().supercfg.Actrec);
        if (!load_playlist_entry(advance)) {
            failure = "movie " + std::to_string(data::state().supercfg.Actrec) +
                      " has no usable entry in " + data_path("playlist.bin");
            continue;
        }
        fault = load_movie_or_fault();
        if (fault == MovieFault::none) return exit_normal;
        failure = movie_failure(fault);
    }
    return exit_program(exit_no_movie, true, failure + "; no movie of the playlist can be loaded");
}

int run_windowed_show(int show_command) {
    display::state().full_screen = false;
    const AcceleratorTable* accelerators = nullptr;
    WindowHandle window = create_show_window(show_command, &accelerators);
    if (!window) return exit_program(exit_no_show_window, true);
    if (!set_up_display_for_show(window, SetupReason::SameMode))
        return exit_program(exit_no_windowed_display, false);
    if (run_windowed_loop(accelerators) == LoopEnd::frame_failed)
        return exit_program(exit_windowed_frame_failed, true);
    save_settings(true);
    return exit_program(exit_normal, false);
}

int run_saver_show(int show_command) {
    display::state().full_screen = true;
    WindowHandle window = create_show_window(show_command, nullptr);
    if (!window) return exit_program(exit_no_saver_window, true);
    if (!set_up_display_for_show(window, SetupReason::SameMode))
        return exit_program(exit_no_saver_display, false);
    if (run_saver_loop() == LoopEnd::frame_failed)
        return exit_program(exit_saver_frame_failed, false);
    save_settings(true);
    return exit_program(exit_normal, false);
}

int run_preview() {
    display::state().full_screen = false;
    // The host hands over its X window; it becomes a window of ours to draw in.
    // A host's -root without $XSCREENSAVER_WINDOW draws into the root window.
    const unsigned long host = startup::state().preview_parent ? startup::state().preview_parent
                               : host_show                     ? x11_root_window()
                                                               : 0;
    WindowHandle parent = host ? adopt_foreign_window(host) : 0;
    if (!parent || !is_window(parent)) return exit_program(exit_no_preview_parent, false);
    startup::state().preview_parent = parent;
    Rect client;
    if (!get_client_rect(parent, &client)) return exit_program(exit_no_preview_parent, false);
    startup::state().preview_width = client.right;
    startup::state().preview_height = client.bottom;
    WindowHandle window = create_preview_window(parent, startup::state().preview_width,
                                                startup::state().preview_height);
    if (!window) return exit_program(exit_no_preview_window, false);
    if (!set_up_display_for_show(window, SetupReason::SameMode))
        return exit_program(exit_no_preview_display, false);
    // A host's show is no preview the dialogs steer; it leaves the settings file as it is, so
    // that one instance per monitor can run without any of them writing it.
    if (!host_show) register_player_window(int32_t(startup::state().main_window));
    start_presentation_timer(startup::state().main_window);
    const LoopEnd end = run_saver_loop();
    stop_presentation_timer(startup::state().main_window);
    if (!host_show) unregister_player_window(int32_t(startup::state().main_window));
    return exit_program(end == LoopEnd::frame_failed ? exit_saver_frame_failed : exit_normal,
                        false);
}

// The host's options change this run only: they go into the live copies and the record held,
// which a host's show never writes back.
void apply_host_options() {
    data::DataState& data = data::state();
    if (host_options.delay_us >= 0)
        data.settings.sleep_index = sleep_index_for_delay(host_options.delay_us);
    if (host_options.size_index >= 0) data.live_screensize_index = host_options.size_index;
    if (host_options.info) data.live_info_mode = 1;
}

void about_box_over(WindowHandle owner) {
    run_about_box(owner);
}

int run_supercfg(bool owned) {
    // With the switch c the dialog belongs to whatever window is in front as it opens.
    const WindowHandle owner = owned ? get_foreground_window() : 0;
    if (run_supercfg_dialog(owner) < 0) return exit_program(exit_no_show_window, true);
    return exit_program(exit_normal, false);
}

}  // namespace

int player_main(const char* command_line, int show_command) {
    if (asks_for_usage(command_line)) {
        print_usage(stdout);
        return exit_normal;
    }
    parse_command_line(command_line);
    if (host_options.help || host_options.version) {
        if (host_options.help)
            print_usage(stdout);
        else
            std::fputs(version_text(), stdout);
        return exit_normal;
    }
    // A host shows no box; what went wrong goes where its log is.
    if (!host_problem.empty()) return exit_program(exit_unknown_switch, false, host_problem);
    if (const int code = no_display_code(startup::state().start_mode);
        code != 0 && !display_named())
        return exit_program(code, false,
                            "there is no display to show on (DISPLAY and WAYLAND_DISPLAY are not "
                            "set)");

    register_player_resources();
    open_screen();
    install_screen_links();
    startup::state().read_cursor_position = cursor_position;
    display::state().report_display_error = report_display_failure;
    data::state().show_test_item = show_test_item_text;
    shell::state().open_about_box = about_box_over;
    startup::state().main_window = get_foreground_window();

    probe_clock();
    startup::state().show_title = std::string(product_caption) + " Lumivex Pack";
    startup::state().preview_title = "Preview " + startup::state().show_title;

    install_folder();

    if (is_show_mode(startup::state().start_mode) && !host_options.no_sound &&
        !ensure_sound_player(install_folder(), sound_program_folder()))
        message_beep(0xFFFFFFFFu);

    load_settings();
    if (host_show) apply_host_options();

    // A host's show is a screen-saver show: it advances the playlist as one does.
    const bool advance =
        (startup::state().start_mode == StartMode::SaverShow && !startup::state().test_show) ||
        host_show;
    if (!load_playlist_entry(advance))
        return exit_program(exit_no_playlist, true, playlist_failure());

    if (is_show_mode(startup::state().start_mode) ||
        startup::state().start_mode == StartMode::ConfigureDialog) {
        load_color_library();
        load_transform_library();
        if (const int code = load_current_movie(advance)) return code;
    }

    switch (startup::state().start_mode) {
        case StartMode::SuperCfgDialog:
            return run_supercfg(shell::state().supercfg_owned);
        case StartMode::ConfigureDialog:
            // A dialog that cannot be made leaves the loop nothing to serve.
            if (run_configure_dialog() != 0) return exit_program(exit_no_show_window, true);
            return exit_program(exit_normal, false);
        case StartMode::PasswordRequest:
            return exit_program(exit_password_request, false);
        case StartMode::NoMode:
            return exit_program(exit_unknown_switch, true);
        case StartMode::WindowedShow:
            return run_windowed_show(show_command);
        case StartMode::SaverShow:
            return run_saver_show(show_command);
        case StartMode::Preview:
            return run_preview();
    }
    return exit_program(exit_unknown_switch, true);
}
