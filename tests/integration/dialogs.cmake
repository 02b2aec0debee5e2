# End-to-end tests of the Configure dialog: the real cfxplayer /v on Xvfb with openbox, driven
# with xdotool, read back from the files it writes and from screenshots. The pack is the shell
# tests' fixture pack (made by shell.cmake, which is read after this file).
foreach(case sizes contrast source_enabling cancel transform_skip live_preview apply_notifies
        read_only twice scaled test_show)
  add_test(NAME dialogs_configure_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialogs_configure_test.sh ${case} 24)
  set_tests_properties(dialogs_configure_${case} PROPERTIES
    LABELS integration TIMEOUT 300 FIXTURES_REQUIRED shell_pack
    ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${CMAKE_BINARY_DIR}/test-packs/shell;CFX_PREVIEW_HOST=$<TARGET_FILE:cfxpreviewhost>;CFX_FRAME_WATCH=$<TARGET_FILE:shell_frame_watch>")
endforeach()
