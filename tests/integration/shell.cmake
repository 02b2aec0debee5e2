# End-to-end tests of the player: the real cfxplayer and cfxsound on Xvfb with openbox, at 24 and
# 16 bits (one case at 8), driven with xdotool and checked in screenshots. The default pack is
# made once; every test copies it into a folder of its own.
add_executable(shell_preview_host ${CMAKE_CURRENT_LIST_DIR}/shell_preview_host.cpp)
find_package(X11 REQUIRED)
target_link_libraries(shell_preview_host PRIVATE X11::X11)

add_executable(shell_frame_watch ${CMAKE_CURRENT_LIST_DIR}/shell_frame_watch.cpp)
target_link_libraries(shell_frame_watch PRIVATE X11::X11)

add_executable(shell_post_message ${CMAKE_CURRENT_LIST_DIR}/shell_post_message.cpp)
target_link_libraries(shell_post_message PRIVATE cfx_platform_window)

set(shell_fixture_pack ${CMAKE_BINARY_DIR}/test-packs/shell)
add_test(NAME shell_fixture_pack
  COMMAND bash -c "rm -rf \"$1\" && \"$0\" new \"$1\" >/dev/null" $<TARGET_FILE:cfxpack>
          ${shell_fixture_pack})
set_tests_properties(shell_fixture_pack PROPERTIES FIXTURES_SETUP shell_pack LABELS integration
  TIMEOUT 300)

foreach(case exit_codes error_box bad_movies windowed mode_change small_screen saver_wake hotkeys overlays movies preview wallpaper signals idle_preview idle_shows monitors)
  foreach(depth 24 16)
    add_test(NAME shell_show_${case}_${depth}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_show_test.sh ${case} ${depth})
    set_tests_properties(shell_show_${case}_${depth} PROPERTIES
      LABELS integration TIMEOUT 300 FIXTURES_REQUIRED shell_pack
      ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${shell_fixture_pack};CFX_PREVIEW_HOST=$<TARGET_FILE:shell_preview_host>;CFX_POST_MESSAGE=$<TARGET_FILE:shell_post_message>;CFX_FRAME_WATCH=$<TARGET_FILE:shell_frame_watch>;CFX_UPLOAD_COUNTER=$<TARGET_FILE:cfx_x_upload_counter>")
  endforeach()
endforeach()
# An 8-bit screen with a palette.
add_test(NAME shell_show_palette_8
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_show_test.sh palette 8)
# Beside the full parallel run its windowed show once stayed without a window for 30 s (cause not
# found yet); alone it has not.
set_tests_properties(shell_show_palette_8 PROPERTIES
  RUN_SERIAL TRUE
  LABELS integration TIMEOUT 300 FIXTURES_REQUIRED shell_pack
  ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${shell_fixture_pack};CFX_FRAME_WATCH=$<TARGET_FILE:shell_frame_watch>")

# The player as a screen-saver host's display mode, in windows of the test's own.
foreach(case sound_race resize)
  add_test(NAME shell_host_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_host_test.sh ${case})
  set_tests_properties(shell_host_${case} PROPERTIES
    LABELS integration TIMEOUT 300 FIXTURES_REQUIRED shell_pack
    ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${shell_fixture_pack};CFX_PREVIEW_HOST=$<TARGET_FILE:shell_preview_host>;CFX_FRAME_WATCH=$<TARGET_FILE:shell_frame_watch>")
endforeach()
# The player through XWayland under a headless Wayland compositor. Skipped where weston or
# XWayland is missing.
foreach(case windowed preview saver)
  add_test(NAME shell_xwayland_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/xwayland_test.sh ${case})
  set_tests_properties(shell_xwayland_${case} PROPERTIES
    LABELS integration TIMEOUT 120 FIXTURES_REQUIRED shell_pack SKIP_RETURN_CODE 77
    ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${shell_fixture_pack};CFX_PREVIEW_HOST=$<TARGET_FILE:shell_preview_host>")
endforeach()
