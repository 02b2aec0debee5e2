# The module-order check on a small tree of its own.
add_test(NAME scripts_check_layers
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts_check_layers PROPERTIES LABELS unit TIMEOUT 60)
