# The scene model (layers, tiles, cameras in a chain, copies at a zoom) and the movie styles.
cfx_test(engine_scene_test LABEL unit SOURCES unit/engine_scene_test.cpp LIBS cfx_engine)
cfx_test(engine_styles_test LABEL unit SOURCES unit/engine_styles_test.cpp LIBS cfx_engine
  TIMEOUT 300)
