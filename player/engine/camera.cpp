#include "player/engine/camera.h"

#include <algorithm>
#include <cmath>

#include "common/work_pool.h"

namespace {

// Fits a travel range to a source extent w: the lower end into [−w, w], the upper end to at most
// 2w and at least the lower end. A range as long as the mirror period (2w) wraps instead of
// bouncing, and is then exactly one period long.
void fit_range(int32_t& lo, int32_t& hi, int32_t& wrap, int32_t w) {
    const int64_t period = int64_t{2} * w;
    int64_t l = lo, h = hi;
    if (l < -w) l = -w;
    if (l > w) l = w;
    if (h > period) h = period;
    if (h < l) h = l;
    if (h - l >= period) {
        wrap = 1;
        h = l + period;
    } else {
        wrap = 0;
    }
    lo = static_cast<int32_t>(l);
    hi = static_cast<int32_t>(h);
}

int32_t clamp_to(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// One axis of motion: wrap with the period of the range, or bounce off its ends and turn round.
void travel(double& pos, int32_t lo, int32_t hi, int32_t wrap, int32_t& dir) {
    double span = static_cast<double>(hi) - lo;
    if (wrap) {
        double period = span + 1;
        if (pos < 0) pos = period - std::fmod(-pos, period);
        if (pos >= period) pos = std::fmod(pos, period);
    } else if (pos < 0) {
        pos = 0;
        dir = -dir;
    } else if (pos > span) {
        pos = span;
        dir = -dir;
    }
}

}  // namespace

Camera::Camera(const Camera& other, double sx, double sy)
    : speed_x(other.speed_x * sx),
      speed_y(other.speed_y * sy),
      auto_x(other.auto_x),
      auto_y(other.auto_y),
      mouse_factor_x(other.mouse_factor_x * sx),
      mouse_factor_y(other.mouse_factor_y * sy),
      pending_dx(other.pending_dx * sx),
      pending_dy(other.pending_dy * sy),
      pos_x(other.pos_x * sx),
      pos_y(other.pos_y * sy),
      shown_x(nearest_int(other.shown_x * sx)),
      shown_y(nearest_int(other.shown_y * sy)),
      view_width(scale_keeping_sign(other.view_width, sx)),
      view_height(scale_keeping_sign(other.view_height, sy)),
      start_x(nearest_int(other.start_x * sx)),
      start_y(nearest_int(other.start_y * sy)),
      min_x(nearest_int(other.min_x * sx)),
      max_x(nearest_int(other.max_x * sx)),
      min_y(nearest_int(other.min_y * sy)),
      max_y(nearest_int(other.max_y * sy)),
      wrap_x(other.wrap_x),
      wrap_y(other.wrap_y),
      dir_x(other.dir_x),
      dir_y(other.dir_y) {}

void Camera::set_motion(double mouse_factor_x, double mouse_factor_y, double speed_x,
                        double speed_y) {
    this->mouse_factor_x = mouse_factor_x;
    this->mouse_factor_y = mouse_factor_y;
    this->speed_x = speed_x;
    this->speed_y = speed_y;
}

void Camera::set_mouse(double dx, double dy) {
    pending_dx = dx;
    pending_dy = dy;
}

void Camera::set_auto(uint8_t x, uint8_t y) {
    auto_x = x;
    auto_y = y;
}

Picture* Camera::bind(const Picture* source) {
    this->source = source;
    view.reset();
    if (view_width < 1) view_width = 1;
    if (view_height < 1) view_height = 1;
    view = std::make_unique<Picture>(view_width, view_height, 0);

    fit_range(min_x, max_x, wrap_x, source ? source->width : 0);
    fit_range(min_y, max_y, wrap_y, source ? source->height : 0);
    start_x = clamp_to(start_x, min_x, max_x);
    start_y = clamp_to(start_y, min_y, max_y);
    pos_x = static_cast<double>(start_x) - min_x;
    pos_y = static_cast<double>(start_y) - min_y;

    double dx = 0, dy = 0;
    move_by(dx, dy, true);
    return view.get();
}

void Camera::release_view() {
    view.reset();
}

int Camera::move_by(double& dx, double& dy, bool force) {
    const double old_x = pos_x, old_y = pos_y;
    pos_x += dx;
    pos_y += dy;
    travel(pos_x, min_x, max_x, wrap_x, dir_x);
    travel(pos_y, min_y, max_y, wrap_y, dir_y);
    dx = pos_x - old_x;
    dy = pos_y - old_y;

    int32_t ix = trunc_int(pos_x) + min_x;
    int32_t iy = trunc_int(pos_y) + min_y;
    if (!force && ix == shown_x && iy == shown_y) return 0;
    // Unbound: there is nothing to draw into.
    if (!view || !source) return 0;
    // Row by row from the source alone, so any bands give the same view.
    for_row_bands(work_pool(), 0, view->height - 1, 16, view->width,
                  [&](int32_t first, int32_t last) {
                      view->mirror_tile_rows_from(*source, ix, iy, first, last);
                  });
    shown_x = ix;
    shown_y = iy;
    return 1;
}

int Camera::step(double seconds, double& dx, double& dy, bool force) {
    double m_x = dir_x == 0 ? 1.0 : dir_x;
    double m_y = dir_y == 0 ? 1.0 : dir_y;
    double a_x = auto_x ? m_x * speed_x * seconds : 0.0;
    double a_y = auto_y ? m_y * speed_y * seconds : 0.0;
    // Against the mouse and against the speed, so that the content follows the mouse.
    dx = -(mouse_factor_x * pending_dx + a_x);
    dy = -(mouse_factor_y * pending_dy + a_y);
    int moved = (pending_dx == 0 && pending_dy == 0) ? 0 : 1;
    int redrawn = move_by(dx, dy, force);
    pending_dx = 0;
    pending_dy = 0;
    return moved * camera_mouse_moved + redrawn * camera_view_redrawn;
}
