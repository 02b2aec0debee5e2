# Cost of a frame of every movie style.
cfx_test(engine_styles_bench LABEL bench SOURCES bench/engine_styles_bench.cpp LIBS cfx_engine
  TIMEOUT 300)
