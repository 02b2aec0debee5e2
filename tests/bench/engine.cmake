# Speed of the picture engine's pixel loops at a screen-sized frame.
cfx_test(engine_pixels_bench LABEL bench SOURCES engine_pixels_bench.cpp LIBS cfx_engine)
