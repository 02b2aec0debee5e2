# The software DirectDraw on a real X server (Xvfb with openbox) at 24, 16 and 8 bits, and with
# a second monitor mode for a real mode change.
foreach(depth 24 16 8)
  add_test(NAME platform_ddraw_xvfb_${depth}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/platform_ddraw_xvfb.sh
            $<TARGET_FILE:platform_ddraw_sdl_test> ${depth})
  set_tests_properties(platform_ddraw_xvfb_${depth} PROPERTIES LABELS integration TIMEOUT 120)
endforeach()
add_test(NAME platform_ddraw_xvfb_mode_change
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/platform_ddraw_xvfb.sh
          $<TARGET_FILE:platform_ddraw_sdl_test> 24 800x600)
set_tests_properties(platform_ddraw_xvfb_mode_change PROPERTIES LABELS integration TIMEOUT 120)
