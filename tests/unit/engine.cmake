# Cameras, colour mixers and tile effect components.
cfx_test(engine_camera_test LABEL unit SOURCES engine_camera_test.cpp LIBS cfx_engine)
cfx_test(engine_mixer_test LABEL unit SOURCES engine_mixer_test.cpp LIBS cfx_engine)
cfx_test(engine_components_test LABEL unit SOURCES engine_components_test.cpp LIBS cfx_engine)
