/*
 * Checks a camera that slides a small view over a picture repeated by mirroring. Binding a source
 * fits the travel range to it, sets the position and draws the first view. Moves and timed steps
 * then shift the position, stop or wrap it at the ends, and redraw when the whole-pixel point
 * changes or a redraw is forced. The position counts from the lower end of the range, while the
 * shown point lies on the plane: the whole part of the position plus the minimum. Expected views
 * are tiled directly from the source.
 */
#include "player/engine/camera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mask leaves the top byte of each pixel zero, so the pixels hold 24-bit colours only.
Picture numbered(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

// Copies the pixels out, so that comparisons look at contents and the result outlives the picture;
// plane_view relies on this, as its picture is local.
std::vector<uint32_t> pixels_of(const Picture& p) {
    return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + p.pixel_count());
}

// What the view must show when looking at plane point (x, y).
std::vector<uint32_t> plane_view(const Picture& src, int32_t w, int32_t h, int32_t x, int32_t y) {
    Picture expected(w, h, 0);
    expected.mirror_tile_from(src, x, y);
    return pixels_of(expected);
}

}  // namespace

TEST(Camera, BindFitsTheTravelRangeToTheSource) {
    // The first three fields are the requested range and start; the rest is what bind must leave
    // in the camera.
    struct Case {
        int32_t min, max, start;
        int32_t fitted_min, fitted_max, wrap, fitted_start;
        double pos;
    };
    // The lower end is limited to ±100, the source width, then the upper end to between the lower
    // end and 200 above it. Only a full span of 200 wraps: −10…500 becomes −10…190, while 0…199
    // does not wrap. The start is clamped last, into the fitted range.
    const Case cases[] = {
        {-10, 500, 0, -10, 190, 1, 0, 10},       // longer than the mirror period: wraps
        {0, 200, 50, 0, 200, 1, 50, 50},         // exactly one period
        {0, 199, 250, 0, 199, 0, 199, 199},      // just short of it: bounces; start clamped
        {-500, 50, -600, -100, 50, 0, -100, 0},  // lower end clamped to −width
        {150, 120, 0, 100, 120, 0, 100, 0},      // lower end clamped to +width
        {30, 10, 20, 30, 30, 0, 30, 0},          // upper end raised to the lower end
    };
    const Picture src = numbered(100, 40, 1);
    for (const Case& k : cases) {
        // Each case needs a new camera, because bind overwrites the range and the start with the
        // fitted values.
        Camera c;
        c.min_x = k.min;
        c.max_x = k.max;
        c.start_x = k.start;
        c.view_width = 8;
        c.view_height = 4;
        Picture* view = c.bind(&src);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(c.min_x, k.fitted_min) << k.min << ".." << k.max;
        EXPECT_EQ(c.max_x, k.fitted_max) << k.min << ".." << k.max;
        EXPECT_EQ(c.wrap_x, k.wrap) << k.min << ".." << k.max;
        EXPECT_EQ(c.start_x, k.fitted_start) << k.min << ".." << k.max;
        // The position is the distance from the fitted minimum: a start of 0 with a minimum of −10
        // gives 10.
        EXPECT_EQ(c.pos_x, k.pos);
        // The vertical range (0…0) is one point and does not wrap on a 40-row source.
        EXPECT_EQ(c.wrap_y, 0);
        EXPECT_EQ(c.shown_x, k.fitted_start);
        // No move has been made yet, so this shows that bind itself draws the view.
        EXPECT_EQ(pixels_of(*view), plane_view(src, 8, 4, k.fitted_start, 0));
    }
}

TEST(Camera, BindMakesAtLeastAOnePixelViewAndReleaseDropsIt) {
    const Picture src = numbered(5, 5, 2);
    Camera c;
    c.view_width = 0;
    c.view_height = -3;
    Picture* view = c.bind(&src);
    EXPECT_EQ(c.view_width, 1);
    EXPECT_EQ(c.view_height, 1);
    EXPECT_EQ(view->width, 1);
    EXPECT_EQ(view->height, 1);
    EXPECT_EQ(view->pixel(0, 0), src.pixel(0, 0));
    c.release_view();
    EXPECT_EQ(c.view, nullptr);
    double dx = 3, dy = 0;
    EXPECT_EQ(c.move_by(dx, dy, true), 0);  // nothing to draw into, nothing breaks
}

TEST(Camera, BouncesAtTheEndsAndReportsTheDistanceTravelled) {
    // The move already carries its sign and is not multiplied by the direction: 50 with −20 and
    // direction 1 goes to 30. A stop at an end only negates the direction.
    struct Case {
        double pos, move;
        int32_t dir;
        double end_pos, travelled;
        int32_t end_dir;
    };
    const Case cases[] = {
        {95, 10, 1, 100, 5, -1},   // stopped at the top end, turned round
        {95, 5, 1, 100, 5, 1},     // landing on the end is not a bounce
        {3, -7.5, -1, 0, -3, 1},   // stopped at the bottom end
        {50, -20, 1, 30, -20, 1},  // free travel
        {99, 4, 0, 100, 1, 0},     // 0 negated stays 0
    };
    for (const Case& k : cases) {
        // The camera has no source here; position, distance and direction are worked out without a
        // view to draw into.
        Camera c;
        c.min_x = 0;
        c.max_x = 100;
        c.pos_x = k.pos;
        c.dir_x = k.dir;
        double dx = k.move, dy = 0;
        c.move_by(dx, dy, false);
        EXPECT_EQ(c.pos_x, k.end_pos) << k.pos << " + " << k.move;
        EXPECT_EQ(dx, k.travelled) << k.pos << " + " << k.move;
        EXPECT_EQ(c.dir_x, k.end_dir) << k.pos << " + " << k.move;
        EXPECT_EQ(dy, 0.0);
    }
}

TEST(Camera, WrapsWithThePeriodOfItsRange) {
    const Picture src = numbered(100, 10, 3);
    Camera c;
    c.min_x = -10;
    c.max_x = 500;
    c.bind(&src);  // max_x 190, wrap_x 1: period 201
    ASSERT_EQ(c.wrap_x, 1);
    struct Case {
        double pos, move, end_pos;
    };
    // Moves may span more than one period: 10 + 402.5 is 412.5, less two periods of 201 is 10.5; 5
    // − 207 is −202, plus two periods is 200.
    const Case cases[] = {
        {200, 1, 0}, {0, -1, 200}, {10, 402.5, 10.5}, {5, -207, 200}, {100, 50, 150},
    };
    for (const Case& k : cases) {
        c.pos_x = k.pos;
        double dx = k.move, dy = 0;
        c.move_by(dx, dy, false);
        EXPECT_DOUBLE_EQ(c.pos_x, k.end_pos) << k.pos << " + " << k.move;
        // The reported distance is the net change of position, not the requested move: going from
        // 200 by 1 wraps to 0 and reports −200.
        EXPECT_DOUBLE_EQ(dx, k.end_pos - k.pos);
        EXPECT_EQ(c.shown_x, trunc_int(k.end_pos) - 10);
    }
}

// Horizontally the span of 14 is twice the source width and wraps; vertically the span of 5 is
// less than 10, so the position stops at the ends.
TEST(Camera, RedrawsOnlyWhenTheWholePixelPositionChanges) {
    const Picture src = numbered(7, 5, 4);
    Camera c;
    c.view_width = 4;
    c.view_height = 3;
    c.min_x = 0;
    c.max_x = 14;  // wraps: period 15
    c.min_y = -2;
    c.max_y = 3;
    c.start_y = 1;
    c.bind(&src);
    ASSERT_EQ(c.shown_y, 1);

    // The start (0, 1) is position (0, 3), since min_y is −2. This move gives (0.6, 3.2), whose
    // whole part is unchanged, so no redraw is due although the position has moved.
    double dx = 0.6, dy = 0.2;
    EXPECT_EQ(c.move_by(dx, dy, false), 0);  // still at (0, 1)
    EXPECT_EQ(pixels_of(*c.view), plane_view(src, 4, 3, 0, 1));
    dx = 0.5;
    dy = -1.0;
    EXPECT_EQ(c.move_by(dx, dy, false), 1);  // pos (1.1, 2.2) → plane point (1, 0)
    EXPECT_EQ(c.shown_x, 1);
    EXPECT_EQ(c.shown_y, 0);
    EXPECT_EQ(pixels_of(*c.view), plane_view(src, 4, 3, 1, 0));
    dx = dy = 0;
    EXPECT_EQ(c.move_by(dx, dy, true), 1);  // forced
    // 1.1 + 13.0 is 14.1, above max_x but still below the period of 15, so it stays and shows
    // point 14. 2.2 − 2.5 falls below 0 and stops there, which is plane point −2.
    dx = 13.0;
    dy = -2.5;
    EXPECT_EQ(c.move_by(dx, dy, false), 1);  // wraps to 14.1 - 15 … pos_x 14.1, pos_y 0 (stop)
    EXPECT_EQ(pixels_of(*c.view), plane_view(src, 4, 3, c.shown_x, c.shown_y));
    EXPECT_EQ(c.shown_x, 14);
    EXPECT_EQ(c.shown_y, -2);
}

// A step moves by minus the sum of mouse motion times its factor and speed times seconds times
// direction. set_motion takes the two mouse factors first, then the two speeds.
TEST(Camera, StepMovesAgainstSpeedAndMouse) {
    const Picture src = numbered(50, 50, 5);
    Camera c;
    c.view_width = 3;
    c.view_height = 3;
    c.min_x = 0;
    c.max_x = 40;
    c.min_y = 0;
    c.max_y = 40;
    c.start_x = 20;
    c.start_y = 20;
    c.set_motion(2.0, 0.5, 10.0, 4.0);
    c.bind(&src);

    double dx = 0, dy = 0;
    // Automatic motion only: 0.5 s at (10, 4) px/s, direction 0 counting as +1.
    EXPECT_EQ(c.step(0.5, dx, dy, false), camera_view_redrawn);
    EXPECT_EQ(dx, -5.0);
    EXPECT_EQ(dy, -2.0);
    EXPECT_EQ(c.pos_x, 15.0);
    EXPECT_EQ(c.pos_y, 18.0);

    // Mouse plus automatic motion; the pending motion is used up.
    c.set_mouse(3.0, -4.0);
    EXPECT_EQ(c.step(0.1, dx, dy, false), camera_mouse_moved | camera_view_redrawn);
    EXPECT_NEAR(dx, -(2.0 * 3.0 + 1.0), 1e-9);
    EXPECT_NEAR(dy, -(0.5 * -4.0 + 0.4), 1e-9);
    EXPECT_EQ(c.pending_dx, 0.0);
    EXPECT_EQ(c.pending_dy, 0.0);

    // No automatic motion, no mouse: nothing happens unless forced.
    c.set_auto(0, 0);
    EXPECT_EQ(c.step(1.0, dx, dy, false), 0);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(c.step(1.0, dx, dy, true), camera_view_redrawn);

    // A mouse motion that the factor cancels still counts as mouse motion.
    c.set_motion(0.0, 0.0, 10.0, 4.0);
    c.set_mouse(1.0, 0.0);
    EXPECT_EQ(c.step(1.0, dx, dy, false), camera_mouse_moved);
}

// A bounce turns automatic motion round by negating the direction. Zero has no opposite and counts
// as +1 in a step, so that camera is pushed by −10 again and travels 0, while direction 1 becomes
// −1 and moves by +10.
TEST(Camera, DirectionZeroKeepsPushingAfterABounce) {
    const Picture src = numbered(200, 4, 6);
    for (int32_t dir : {0, 1}) {
        Camera c;
        c.min_x = 0;
        c.max_x = 100;
        c.start_x = 5;
        c.dir_x = dir;
        c.set_motion(0, 0, 10.0, 0);
        c.bind(&src);
        double dx = 0, dy = 0;
        c.step(1.0, dx, dy, false);  // −10 from 5: stopped at 0
        EXPECT_EQ(c.pos_x, 0.0);
        EXPECT_EQ(c.dir_x, -dir);
        c.step(1.0, dx, dy, false);
        if (dir == 0) {
            EXPECT_EQ(c.pos_x, 0.0);  // still pushed against the same end
            EXPECT_EQ(dx, 0.0);
        } else {
            EXPECT_EQ(c.pos_x, 10.0);  // turned round
            EXPECT_EQ(dx, 10.0);
        }
    }
}

TEST(Camera, CopyWithScale) {
    const Picture src = numbered(40, 40, 7);
    Camera c;
    c.view_width = 3;
    c.view_height = 1;
    c.start_x = 5;
    c.start_y = -3;
    c.min_x = -5;
    c.max_x = 15;
    c.min_y = -7;
    c.max_y = 9;
    c.dir_x = -1;
    c.dir_y = 1;
    c.set_motion(1.5, 2.0, 8.0, -6.0);
    c.set_auto(1, 0);
    c.bind(&src);
    c.set_mouse(4.0, 1.0);
    double dx = 2.5, dy = 1.0;
    c.move_by(dx, dy, false);  // pos (12.5, 5), shown (7, -2)

    // Scaling rounds the shown point itself: 7 × 0.5 gives 4, whereas the scaled position and
    // minimum would give 6 − 3 = 3. The copy has neither source nor view.
    Camera half(c, 0.5, 0.1);
    EXPECT_EQ(half.source, nullptr);
    EXPECT_EQ(half.view, nullptr);
    EXPECT_EQ(half.speed_x, 4.0);
    EXPECT_DOUBLE_EQ(half.speed_y, -0.6);
    EXPECT_EQ(half.mouse_factor_x, 0.75);
    EXPECT_DOUBLE_EQ(half.mouse_factor_y, 0.2);
    EXPECT_EQ(half.pending_dx, 2.0);
    EXPECT_DOUBLE_EQ(half.pending_dy, 0.1);
    EXPECT_EQ(half.pos_x, 6.25);
    EXPECT_DOUBLE_EQ(half.pos_y, 0.5);
    EXPECT_EQ(half.shown_x, 4);      // nearest(3.5)
    EXPECT_EQ(half.shown_y, 0);      // nearest(−0.2)
    EXPECT_EQ(half.view_width, 2);   // nearest(1.5)
    EXPECT_EQ(half.view_height, 1);  // nearest(0.1) kept at 1
    EXPECT_EQ(half.start_x, 3);      // nearest(2.5)
    EXPECT_EQ(half.min_x, -3);       // nearest(−2.5)
    EXPECT_EQ(half.max_x, 8);        // nearest(7.5)
    EXPECT_EQ(half.start_y, 0);
    EXPECT_EQ(half.min_y, -1);
    EXPECT_EQ(half.max_y, 1);
    EXPECT_EQ(half.auto_x, 1);
    EXPECT_EQ(half.auto_y, 0);
    EXPECT_EQ(half.wrap_x, c.wrap_x);
    EXPECT_EQ(half.dir_x, -1);
    EXPECT_EQ(half.dir_y, 1);

    // A size that is not zero keeps at least one pixel and its sign, so −4 × 0.1 becomes −1, while
    // zero stays zero.
    Camera unset;
    unset.view_width = 0;
    unset.view_height = -4;
    Camera scaled(unset, 0.1, 0.1);
    EXPECT_EQ(scaled.view_width, 0);
    EXPECT_EQ(scaled.view_height, -1);
}

// The horizontal range is cut to −30…30 and wraps with period 61; the vertical span of 30 is less
// than 40 and does not wrap.
TEST(Camera, TwoCamerasGiveTheSameViews) {
    const Picture src = numbered(30, 20, 8);
    Camera a, b;
    for (Camera* c : {&a, &b}) {
        c->view_width = 12;
        c->view_height = 9;
        c->min_x = -30;
        c->max_x = 60;
        c->min_y = -5;
        c->max_y = 25;
        c->set_motion(1.0, 1.0, 37.0, 11.0);
        c->bind(&src);
    }
    // The time step grows with the frame, so automatic travel ranges from nothing to about 57.7
    // pixels across.
    for (int frame = 0; frame < 40; ++frame) {
        double adx = 0, ady = 0, bdx = 0, bdy = 0;
        a.set_mouse(frame % 3, -(frame % 5));
        b.set_mouse(frame % 3, -(frame % 5));
        ASSERT_EQ(a.step(0.04 * frame, adx, ady, false), b.step(0.04 * frame, bdx, bdy, false));
        ASSERT_EQ(pixels_of(*a.view), pixels_of(*b.view));
        // Checking against the tiled picture as well catches an error that both cameras share.
        ASSERT_EQ(pixels_of(*a.view), plane_view(src, 12, 9, a.shown_x, a.shown_y));
    }
}
