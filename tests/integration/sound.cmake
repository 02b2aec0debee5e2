# cfxsound as shipped, plus a status file and a shorter silence limit that only tests ask for.
add_executable(cfxsound_observed ${CMAKE_CURRENT_LIST_DIR}/sound_observed_player.cpp)
target_link_libraries(cfxsound_observed PRIVATE cfx_sound)

# The real cfxsound in its modes, steered by posted messages like cfxplayer steers it.
cfx_test(sound_generator_test LABEL integration
  SOURCES integration/sound_generator_test.cpp
  LIBS cfx_platform_window cfx_common
  TIMEOUT 120)
add_dependencies(sound_generator_test cfxsound cfxsound_observed)
target_compile_definitions(sound_generator_test PRIVATE
  OBSERVED_SOUND_PLAYER="$<TARGET_FILE:cfxsound_observed>")

# The sound configuration dialog on an X server of its own, with the generator it starts.
cfx_test(sound_dialog_test LABEL integration
  SOURCES integration/sound_dialog_test.cpp
  LIBS cfx_sound
  TIMEOUT 180)
add_dependencies(sound_dialog_test cfxsound_observed)
target_compile_definitions(sound_dialog_test PRIVATE
  OBSERVED_SOUND_PLAYER="$<TARGET_FILE:cfxsound_observed>")
