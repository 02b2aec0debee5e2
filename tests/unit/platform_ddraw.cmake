# The software DirectDraw on a screen in memory, and on SDL's headless video driver.
cfx_test(platform_ddraw_test LABEL unit SOURCES unit/platform_ddraw_test.cpp
  LIBS cfx_platform_ddraw)
cfx_test(platform_ddraw_sdl_test LABEL unit SOURCES unit/platform_ddraw_sdl_test.cpp
  LIBS cfx_platform_ddraw ENV SDL_VIDEODRIVER=dummy)
