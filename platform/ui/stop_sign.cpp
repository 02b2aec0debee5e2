#include "platform/ui/stop_sign.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF edge_colour = rgb(112, 0, 0);
constexpr COLORREF rim_colour = rgb(255, 255, 255);
constexpr COLORREF cross_colour = rgb(255, 255, 255);
// The red field is lit from the top left.
constexpr COLORREF field_light = rgb(240, 56, 44);
constexpr COLORREF field_dark = rgb(176, 0, 0);

// The sign's measures as parts of its half side (the octagon's inner radius is 1).
constexpr double rim_outer = 0.93;
constexpr double field_outer = 0.82;
constexpr double bar_half_width = 0.14;
constexpr double bar_half_length = 0.50;

// Each pixel is the average of samples × samples points.
constexpr int samples = 4;

bool in_octagon(double x, double y, double radius) {
    double ax = std::abs(x), ay = std::abs(y);
    return ax <= radius && ay <= radius && ax + ay <= radius * std::sqrt(2.0);
}

bool in_cross(double x, double y) {
    // The bars lie along the diagonals: u along one, v along the other.
    double u = std::abs(x + y) / std::sqrt(2.0), v = std::abs(x - y) / std::sqrt(2.0);
    return (u <= bar_half_length && v <= bar_half_width) ||
           (v <= bar_half_length && u <= bar_half_width);
}

COLORREF mix(COLORREF a, COLORREF b, double t) {
    auto channel = [t](uint8_t from, uint8_t to) {
        return uint8_t(std::lround(from + (to - from) * t));
    };
    return rgb(channel(get_r_value(a), get_r_value(b)), channel(get_g_value(a), get_g_value(b)),
               channel(get_b_value(a), get_b_value(b)));
}

// The sign's colour at a point of its square (-1 to 1 on both axes, y down), or CLR_INVALID
// outside it.
COLORREF sign_colour_at(double x, double y) {
    if (!in_octagon(x, y, 1)) return CLR_INVALID;
    if (!in_octagon(x, y, rim_outer)) return edge_colour;
    if (!in_octagon(x, y, field_outer)) return rim_colour;
    if (in_cross(x, y)) return cross_colour;
    return mix(field_light, field_dark, std::clamp((x + y + 2) / 4, 0.0, 1.0));
}

}  // namespace

void draw_stop_sign(DeviceContext* dc, const Rect& rect) {
    const int side = std::min(rect.width(), rect.height());
    if (!dc || side <= 0) return;
    const int left = rect.left + (rect.width() - side) / 2;
    const int top = rect.top + (rect.height() - side) / 2;
    const double half = side / 2.0;
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            const COLORREF behind = get_pixel(dc, left + px, top + py);
            if (behind == CLR_INVALID) continue;
            int red = 0, green = 0, blue = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    double x = (px + (sx + 0.5) / samples) / half - 1;
                    double y = (py + (sy + 0.5) / samples) / half - 1;
                    COLORREF colour = sign_colour_at(x, y);
                    if (colour == CLR_INVALID) colour = behind;
                    red += get_r_value(colour);
                    green += get_g_value(colour);
                    blue += get_b_value(colour);
                }
            constexpr int count = samples * samples;
            set_pixel(dc, left + px, top + py,
                      rgb(uint8_t((red + count / 2) / count), uint8_t((green + count / 2) / count),
                          uint8_t((blue + count / 2) / count)));
        }
}
