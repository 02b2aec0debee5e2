#pragma once
// What the shell hands to the desktop: the wallpaper shot, the help text and the product's web
// page.

#include <string>
#include <vector>

// The product's web page (menu command 40001): the "WebAddress" value of the pack's key file
// when there is one, else product_web_address.
extern const char* const product_web_address;
std::string product_web_page();

// The shot file: "Chromaflux 9 Lumivex Pack.bmp" in the desktop's own folder (windows_folder);
// "" when the path would be too long.
std::string wallpaper_shot_path();

// take: write the current frame (at the frame size) into the shot file, with a short beep. use:
// make the shot the desktop wallpaper (a shot is made first when none exists); otherwise remove
// the wallpaper. Failures are not reported.
void wallpaper_shot(bool take, bool use);
void toggle_wallpaper();

// The commands that make the image the desktop's wallpaper, or with an empty path remove it,
// for the desktop this session runs (XDG_CURRENT_DESKTOP), else the first tool found on PATH:
// gsettings (GNOME), plasma-apply-wallpaperimage (KDE), xfconf-query (XFCE), feh, xwallpaper.
// Each command is an argument vector; no shell reads it. Empty when no tool is there.
std::vector<std::vector<std::string>> desktop_wallpaper_commands(const std::string& image_path);
// Runs them, not waiting; false when there were none or one could not be started.
bool set_desktop_wallpaper(const std::string& image_path);

// Opens "cfx9help.txt" of the data folder with the desktop's handler.
bool open_help();
