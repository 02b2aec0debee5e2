# Real audio through OpenAL Soft on a loopback device or its wave-file back end.
cfx_test(sound_audio_adapter_test LABEL sound
  SOURCES sound/sound_audio_adapter_test.cpp
  LIBS cfx_sound
  ENV LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/sound_lsan.supp)
cfx_test(sound_channel_playback_test LABEL sound
  SOURCES sound/sound_channel_playback_test.cpp
  LIBS cfx_sound)
cfx_test(sound_wave_output_test LABEL sound
  SOURCES sound/sound_wave_output_test.cpp
  LIBS cfx_sound)
# The default pack's loops as the generator mixes them, measured with a loudness meter.
cfx_test(sound_default_mix_test LABEL sound
  SOURCES sound/sound_default_mix_test.cpp
  LIBS cfx_sound cfx_pack
  TIMEOUT 300)
