# The engine's fast tile loops against the plain operations they stand for.
cfx_test(engine_perf_test LABEL unit SOURCES engine_perf_test.cpp LIBS cfx_engine)
