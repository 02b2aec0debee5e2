#include "platform/ui/ui_scale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double smallest_scale = 1.0, largest_scale = 4.0;

// A positive finite number that fills the whole text, or 0.
double number_in(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (!end || *end || !std::isfinite(value) || value <= 0) return 0;
    return value;
}

// The value of "Xft.dpi" in the text of a resource database: lines of "name:\tvalue".
double xft_dpi_in(const char* resources) {
    if (!resources) return 0;
    static const char key[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        if (length > sizeof key - 1 && std::strncmp(line, key, sizeof key - 1) == 0) {
            std::string value(line + sizeof key - 1, length - (sizeof key - 1));
            size_t first = value.find_first_not_of(" \t");
            return number_in(first == std::string::npos ? "" : value.c_str() + first);
        }
        if (!end) break;
        line = end + 1;
    }
    return 0;
}

double kept_in_range(double scale) {
    return std::clamp(scale, smallest_scale, largest_scale);
}

double read_desktop_scale() {
    std::string resources;
    if (const char* name = std::getenv("DISPLAY"); name && *name) {
        if (Display* display = XOpenDisplay(nullptr)) {
            if (const char* text = XResourceManagerString(display)) resources = text;
            XCloseDisplay(display);
        }
    }
    return scale_from(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"), resources.c_str());
}

// The scale set by set_dialog_scale; 0 while the desktop's is in force.
double& chosen_scale() {
    static double scale = 0;
    return scale;
}

}  // namespace

double scale_from(const char* gdk_scale, const char* qt_scale_factor, const char* x_resources) {
    // GTK's scale is a whole factor; a fraction there is no scale GTK would take either.
    if (double gdk = number_in(gdk_scale); gdk >= 1 && gdk == std::floor(gdk))
        return kept_in_range(gdk);
    if (double qt = number_in(qt_scale_factor); qt > 0) return kept_in_range(qt);
    if (double dpi = xft_dpi_in(x_resources); dpi > 0) return kept_in_range(dpi / 96.0);
    return 1.0;
}

double dialog_scale() {
    if (chosen_scale() > 0) return chosen_scale();
    static const double desktop = read_desktop_scale();
    return desktop;
}

void set_dialog_scale(double scale) {
    chosen_scale() = scale > 0 && std::isfinite(scale) ? kept_in_range(scale) : 0;
}
