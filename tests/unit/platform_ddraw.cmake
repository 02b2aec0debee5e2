# The software DirectDraw on a screen in memory, and on SDL's headless video driver.
cfx_test(platform_ddraw_test LABEL unit SOURCES unit/platform_ddraw_test.cpp
  LIBS cfx_platform_ddraw)
# The X server's view of a window is read apart from the test: Xlib's names clash with ours.
cfx_test(platform_ddraw_sdl_test LABEL unit
  SOURCES unit/platform_ddraw_sdl_test.cpp support/x11_window_pixel.cpp
          support/sdl_shown_colour.cpp
  LIBS cfx_platform_ddraw ENV SDL_VIDEODRIVER=dummy)
find_package(X11 REQUIRED)
target_link_libraries(platform_ddraw_sdl_test PRIVATE X11::X11)
