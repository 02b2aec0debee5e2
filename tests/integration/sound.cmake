# The real cfxsound in its modes, steered by posted messages like cfxplayer steers it.
cfx_test(sound_generator_test LABEL integration
  SOURCES integration/sound_generator_test.cpp
  LIBS cfx_platform_window cfx_common
  TIMEOUT 120)
add_dependencies(sound_generator_test cfxsound)
