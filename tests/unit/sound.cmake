# The sound player's logic on its own: fade envelope and channel parameters.
cfx_test(sound_fader_test LABEL unit
  SOURCES unit/sound_fader_test.cpp
  LIBS cfx_sound)
cfx_test(sound_channel_params_test LABEL unit
  SOURCES unit/sound_channel_params_test.cpp
  LIBS cfx_sound)
cfx_test(sound_dialog_tables_test LABEL unit
  SOURCES unit/sound_dialog_tables_test.cpp
  LIBS cfx_sound)
