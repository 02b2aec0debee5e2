# Latency of posts between two processes.
cfx_test(platform_window_bench LABEL bench SOURCES bench/platform_window_bench.cpp
  LIBS cfx_platform_window)
add_dependencies(platform_window_bench platform_window_helper)
target_compile_definitions(platform_window_bench PRIVATE
  PLATFORM_WINDOW_HELPER="$<TARGET_FILE:platform_window_helper>")
