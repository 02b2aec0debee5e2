# The demo program of the on-screen layer and a foreign X window for its previews.
add_executable(platform_ui_demo ${CMAKE_CURRENT_LIST_DIR}/platform_ui_demo.cpp)
target_link_libraries(platform_ui_demo PRIVATE cfx_platform_ui)
add_executable(platform_foreign_host ${CMAKE_CURRENT_LIST_DIR}/platform_foreign_host.cpp)
target_link_libraries(platform_foreign_host PRIVATE X11)

cfx_test(platform_ui_xvfb_test LABEL integration
  SOURCES integration/platform_ui_xvfb_test.cpp LIBS cfx_platform_core TIMEOUT 180)
add_dependencies(platform_ui_xvfb_test platform_ui_demo platform_foreign_host cfxpreviewhost)
target_compile_definitions(platform_ui_xvfb_test PRIVATE
  PLATFORM_UI_DEMO="$<TARGET_FILE:platform_ui_demo>"
  PLATFORM_FOREIGN_HOST="$<TARGET_FILE:platform_foreign_host>"
  CFX_PREVIEW_HOST="$<TARGET_FILE:cfxpreviewhost>")
