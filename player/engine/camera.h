#pragma once

#include <cstdint>
#include <memory>

#include "player/picture/picture.h"

// Bits of the flags that Camera::step gives back.
constexpr int camera_mouse_moved = 1;
constexpr int camera_view_redrawn = 2;

// A moving window onto the endless plane of a source picture and its mirror images. It owns a
// view of fixed size and redraws it whenever its integer position changes. It moves by itself at
// a set speed and by mouse motion, bouncing between or wrapping around the ends of its range.
//
// The scene builders fill view_width/height, start_x/y, min/max_x/y and dir_x/y directly, then
// call set_motion; bind works the range out against the source.
class Camera {
  public:
    const Picture* source = nullptr;  // not owned
    std::unique_ptr<Picture> view;
    double speed_x = 0.0;  // plane pixels per second
    double speed_y = 0.0;
    uint8_t auto_x = 1;  // automatic motion enabled per axis
    uint8_t auto_y = 1;
    double mouse_factor_x = 0.0;  // camera pixels per mouse pixel
    double mouse_factor_y = 0.0;
    double pending_dx = 0.0;  // mouse motion not yet applied
    double pending_dy = 0.0;
    double pos_x = 0.0;  // position relative to min_x / min_y
    double pos_y = 0.0;
    int32_t shown_x = 0;  // plane point of the view last drawn
    int32_t shown_y = 0;
    int32_t view_width = 1;
    int32_t view_height = 1;
    int32_t start_x = 0;
    int32_t start_y = 0;
    int32_t min_x = 0;
    int32_t max_x = 0;
    int32_t min_y = 0;
    int32_t max_y = 0;
    int32_t wrap_x = 0;  // travel wraps instead of bouncing; set by bind
    int32_t wrap_y = 0;
    int32_t dir_x = 0;  // sign of the automatic motion; 0 counts as +1
    int32_t dir_y = 0;

    Camera() = default;
    // The copy used when a scene is copied at another zoom: positions, speeds and sizes scaled,
    // nothing bound.
    Camera(const Camera& other, double sx, double sy);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void set_motion(double mouse_factor_x, double mouse_factor_y, double speed_x, double speed_y);
    void set_mouse(double dx, double dy);  // becomes pending motion
    void set_auto(uint8_t x, uint8_t y);

    // Makes a fresh view of view_width × view_height, fits the travel range to the source, puts
    // the camera at its start point and draws the view. Returns the view.
    Picture* bind(const Picture* source);
    void release_view();

    // One frame of motion. dx/dy receive the distance actually travelled. Returns
    // camera_mouse_moved and camera_view_redrawn bits.
    int step(double seconds, double& dx, double& dy, bool force);
    // Moves by dx/dy (given back as the distance actually travelled) and redraws the view when
    // the integer position changed or force is set. Returns 1 when the view was redrawn.
    int move_by(double& dx, double& dy, bool force);
};
