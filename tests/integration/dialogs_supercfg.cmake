# End-to-end tests of the SuperCfg dialog and the About box: the real cfxplayer on Xvfb with
# openbox, driven with xdotool, checked in the files it writes. Uses the player's fixture pack.
foreach(case never movie escape preview_movie experts bad about)
  add_test(NAME dialogs_supercfg_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialogs_supercfg_test.sh ${case})
  set_tests_properties(dialogs_supercfg_${case} PROPERTIES
    LABELS integration TIMEOUT 300 FIXTURES_REQUIRED shell_pack
    ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_FIXTURE_PACK=${CMAKE_BINARY_DIR}/test-packs/shell;CFX_PREVIEW_HOST_TOOL=$<TARGET_FILE:cfxpreviewhost>")
endforeach()
