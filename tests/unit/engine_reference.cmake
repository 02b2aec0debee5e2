# The engine against a plain, pixel-by-pixel model of the scene rules.
cfx_test(engine_reference_test LABEL unit SOURCES engine_reference_test.cpp LIBS cfx_engine
  TIMEOUT 300)
# Recipes whose components cannot get memory (this program replaces operator new).
cfx_test(engine_style_memory_test LABEL unit SOURCES engine_style_memory_test.cpp LIBS cfx_engine)
