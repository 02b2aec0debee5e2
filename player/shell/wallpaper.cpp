/*
 * Saves a frame of the show as a bitmap and hands it to the desktop as wallpaper, or takes the
 * wallpaper away; it also opens the product's page and the help text. wallpaper_shot composes and
 * writes the picture, then set_desktop_wallpaper starts the commands that
 * desktop_wallpaper_commands chose for the desktop tool found. Along this path an empty image path
 * means removal, so a missing path must be caught before it gets that far.
 */
#include "player/shell/wallpaper.h"

#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/folders.h"
#include "common/record_file.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/shell_open.h"
#include "platform/core/windows_folder.h"
#include "platform/sdl/bell.h"
#include "player/data/bmp_file.h"
#include "player/shell/shell_state.h"
#include "player/show/frame_composer.h"

const char* const product_web_address = "https://www.example.com/chromaflux9/";

std::string product_web_page() {
    char address[1024];
    std::optional<RegistryKey> key = open_registry_key(pack_registry_key);
    // A registry value replaces the built-in address only when it can be read and is not empty.
    if (key && query_registry_string(*key, "WebAddress", address, sizeof address) && *address) {
        return address;
    }
    return product_web_address;
}

namespace {

// A program of that name in one of PATH's folders.
bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders = path;
    size_t start = 0;
    // The comparison includes the end, so that a trailing colon still yields its empty last
    // folder. For "/bin:" the second round starts at 5, equal to the size, and the third would
    // start at 6 and ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty entry in PATH stands for the current folder.
        if (folder.empty()) folder = ".";
        folder += '/';
        folder += name;
        if (access(folder.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

enum class DesktopTool { none, gnome, kde, xfce, feh, xwallpaper };

// Prefers the tool that belongs to the running desktop, then falls back to whichever tool is
// installed, in a fixed order. The variable can hold a list such as "ubuntu:GNOME", hence the
// upper-casing and the search for a part of the text.
DesktopTool find_desktop_tool() {
    std::string desktop;
    if (const char* d = std::getenv("XDG_CURRENT_DESKTOP")) desktop = d;
    for (char& c : desktop)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if ((desktop.find("GNOME") != std::string::npos || desktop.find("UNITY") != std::string::npos ||
         desktop.find("CINNAMON") != std::string::npos) &&
        on_path("gsettings"))
        return DesktopTool::gnome;
    if (desktop.find("KDE") != std::string::npos && on_path("plasma-apply-wallpaperimage"))
        return DesktopTool::kde;
    if (desktop.find("XFCE") != std::string::npos && on_path("xfconf-query"))
        return DesktopTool::xfce;
    if (on_path("gsettings")) return DesktopTool::gnome;
    if (on_path("plasma-apply-wallpaperimage")) return DesktopTool::kde;
    if (on_path("xfconf-query")) return DesktopTool::xfce;
    if (on_path("feh")) return DesktopTool::feh;
    if (on_path("xwallpaper")) return DesktopTool::xwallpaper;
    return DesktopTool::none;
}

}  // namespace

// Returns "" when the path would be too long; wallpaper_shot then neither writes nor sets a
// picture.
std::string wallpaper_shot_path() {
    std::string path = windows_folder() + "/Chromaflux 9 Lumivex Pack.bmp";
    if (path.size() > size_t(max_path_length)) return "";
    return path;
}

// Builds argument lists, not shell text, so spaces in the path need no quoting. The list is empty
// when no tool was found or when the tool has no command here for removal.
std::vector<std::vector<std::string>> desktop_wallpaper_commands(const std::string& image_path) {
    const bool remove = image_path.empty();
    const std::string uri = remove ? "" : "file://" + image_path;
    switch (find_desktop_tool()) {
        case DesktopTool::gnome:
            return {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
                    {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri}};
        case DesktopTool::kde:
            if (remove) return {};
            return {{"plasma-apply-wallpaperimage", image_path}};
        case DesktopTool::xfce:
            return {{"xfconf-query", "--channel", "xfce4-desktop", "--property",
                     "/backdrop/screen0/monitor0/workspace0/last-image", "--set", image_path}};
        case DesktopTool::feh:
            if (remove) return {};
            return {{"feh", "--no-fehbg", "--bg-fill", image_path}};
        case DesktopTool::xwallpaper:
            if (remove) return {};
            return {{"xwallpaper", "--zoom", image_path}};
        case DesktopTool::none:
            break;
    }
    return {};
}

// True means that each command was started, not that it succeeded, since nothing waits for the
// result. One failed start does not keep the remaining commands from running.
bool set_desktop_wallpaper(const std::string& image_path) {
    const auto commands = desktop_wallpaper_commands(image_path);
    if (commands.empty()) return false;
    bool all_started = true;
    for (const auto& argv : commands) {
        Process process;
        if (!start_process(argv, &process)) {
            all_started = false;
            continue;
        }
        close_process(process);
    }
    return all_started;
}

// With take a new picture is made; with use alone the saved one serves again and is made only if
// the file is missing. With neither, the wallpaper is removed.
void wallpaper_shot(bool take, bool use) {
    const std::string path = wallpaper_shot_path();
    if (take || (use && !file_exists(path.c_str()))) {
        Picture* frame = nullptr;
        compose_frame(&frame, true, false, false);
        if (frame && !path.empty()) {
            // The desktop's folder may not exist yet in a new account.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
            write_bmp(path.c_str(), frame->pixels.get(), frame->width, frame->height, 0);
        }
        beep(1000, 20);
    }
    // Without this return the empty path would be passed on and read as a request to remove the
    // wallpaper.
    if (use && path.empty()) return;
    set_desktop_wallpaper(use ? path : std::string());
}

// The toggle starts true and is flipped before use, so the first press removes the wallpaper and
// the second sets it.
void toggle_wallpaper() {
    shell::state().wallpaper_toggle = !shell::state().wallpaper_toggle;
    wallpaper_shot(false, shell::state().wallpaper_toggle);
}

bool open_help() {
    return shell_open(pack_file_for_reading("1/", "cfx9help.txt"));
}
