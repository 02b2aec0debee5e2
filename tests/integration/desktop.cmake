# The system install as a Linux desktop uses it: installed by root, run by an ordinary user under
# the real screen-saver host on two monitors. Skipped where root or the host is missing.
foreach(case host user uninstall)
  add_test(NAME desktop_install_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop_install_test.sh ${case})
  set_tests_properties(desktop_install_${case} PROPERTIES
    LABELS integration TIMEOUT 300 SKIP_RETURN_CODE 77
    # Each installs into a prefix of its own from the one build; the shipped pack they install
    # is made once, so they take turns.
    RESOURCE_LOCK desktop_install
    # The host starts its display modes at a lower priority; beside a full parallel test run they
    # get so little of the machine that the time a player takes to end on the signal measures
    # the other tests, not the player.
    RUN_SERIAL TRUE
    ENVIRONMENT "CFX_BUILD=${CMAKE_BINARY_DIR};CFX_SOURCE=${PROJECT_SOURCE_DIR}")
endforeach()
