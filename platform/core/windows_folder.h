#pragma once
// The user's own folder for files the desktop keeps, such as the wallpaper shot:
// $XDG_DATA_HOME, else ~/.local/share. Without a trailing slash.

#include <string>

std::string windows_folder();
