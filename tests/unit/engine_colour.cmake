cfx_test(engine_colour_steps_test LABEL unit SOURCES engine_colour_steps_test.cpp LIBS cfx_engine)
cfx_test(engine_colour_source_test LABEL unit SOURCES engine_colour_source_test.cpp LIBS cfx_engine cfx_data)
cfx_test(engine_composer_test LABEL unit SOURCES engine_composer_test.cpp LIBS cfx_engine cfx_data)
