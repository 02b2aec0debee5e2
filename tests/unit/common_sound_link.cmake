# A stand-in for the sound player: makes the sound window, as a running generator would.
add_executable(common_sound_link_helper ${CMAKE_CURRENT_LIST_DIR}/common_sound_link_helper.cpp)
target_link_libraries(common_sound_link_helper PRIVATE cfx_common)

cfx_test(common_sound_link_test LABEL unit
  SOURCES unit/common_sound_link_test.cpp LIBS cfx_common)
add_dependencies(common_sound_link_test common_sound_link_helper)
target_compile_definitions(common_sound_link_test PRIVATE
  COMMON_SOUND_LINK_HELPER="$<TARGET_FILE:common_sound_link_helper>")
