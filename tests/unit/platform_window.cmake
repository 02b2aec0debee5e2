cfx_test(platform_window_queue_test LABEL unit
  SOURCES unit/platform_window_queue_test.cpp LIBS cfx_platform_window)

# A second program for the tests that need two processes.
add_executable(platform_window_helper ${CMAKE_CURRENT_LIST_DIR}/platform_window_helper.cpp)
target_link_libraries(platform_window_helper PRIVATE cfx_platform_window)

cfx_test(platform_window_link_test LABEL unit
  SOURCES unit/platform_window_link_test.cpp LIBS cfx_platform_window)
add_dependencies(platform_window_link_test platform_window_helper)
target_compile_definitions(platform_window_link_test PRIVATE
  PLATFORM_WINDOW_HELPER="$<TARGET_FILE:platform_window_helper>")

cfx_test(platform_window_datagram_test LABEL unit
  SOURCES unit/platform_window_datagram_test.cpp LIBS cfx_platform_window)
