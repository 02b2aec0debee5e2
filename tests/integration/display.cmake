# The display's windowed and full-screen shows on a real X server (Xvfb with openbox) at 24, 16
# and 8 bits.
foreach(depth 24 16 8)
  add_test(NAME display_xvfb_${depth}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/platform_ddraw_xvfb.sh
            $<TARGET_FILE:display_sdl_test> ${depth})
  set_tests_properties(display_xvfb_${depth} PROPERTIES LABELS integration TIMEOUT 120)
endforeach()
