cfx_test(platform_screen_input_test LABEL unit
  SOURCES unit/platform_screen_input_test.cpp LIBS cfx_platform_sdl
  ENV SDL_VIDEODRIVER=dummy)
cfx_test(platform_ui_dialog_test LABEL unit
  SOURCES unit/platform_ui_dialog_test.cpp LIBS cfx_platform_ui
  ENV SDL_VIDEODRIVER=dummy)
cfx_test(platform_ui_controls_test LABEL unit
  SOURCES unit/platform_ui_controls_test.cpp LIBS cfx_platform_ui)
# The popup menu's tracking, a pure state machine: no display.
cfx_test(platform_menu_tracking_test LABEL unit
  SOURCES unit/platform_menu_tracking_test.cpp LIBS cfx_platform_sdl)
