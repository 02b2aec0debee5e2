# Real audio through OpenAL Soft on a loopback device or its wave-file back end.
cfx_test(sound_audio_adapter_test LABEL sound
  SOURCES sound/sound_audio_adapter_test.cpp
  LIBS cfx_sound)
