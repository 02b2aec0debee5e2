# Cost of the generator's mix at ten banks of eight channels, and of its one-time setup.
cfx_test(sound_render_bench LABEL bench SOURCES bench/sound_render_bench.cpp LIBS cfx_sound)
