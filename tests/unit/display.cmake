# The display: pixel formats and frame conversion, device set-up and fall-backs on a screen in
# memory, frames at every depth with text art, the info line and the depth test, and the same
# on SDL's headless video driver.
cfx_test(display_pixels_test LABEL unit SOURCES unit/display_pixels_test.cpp LIBS cfx_display)
cfx_test(display_device_test LABEL unit SOURCES unit/display_device_test.cpp LIBS cfx_display
  ENV SDL_VIDEODRIVER=dummy)
cfx_test(display_frame_test LABEL unit SOURCES unit/display_frame_test.cpp LIBS cfx_display
  ENV SDL_VIDEODRIVER=dummy)
cfx_test(display_sdl_test LABEL unit SOURCES unit/display_sdl_test.cpp support/sdl_shown_colour.cpp
  LIBS cfx_display ENV SDL_VIDEODRIVER=dummy)
