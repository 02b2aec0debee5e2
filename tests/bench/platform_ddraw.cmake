# Speed of the display layer's conversions, stretches, fills and text cells at 1920 x 1080.
cfx_test(platform_ddraw_bench LABEL bench SOURCES bench/platform_ddraw_bench.cpp
  LIBS cfx_platform_ddraw TIMEOUT 300)
