# Speed of frame conversion at 1920 x 1080 at every surface layout.
cfx_test(display_convert_bench LABEL bench SOURCES bench/display_convert_bench.cpp
  LIBS cfx_display TIMEOUT 300)
