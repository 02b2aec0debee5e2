# The colour source and the frame composer over real libraries, settings and movies.
cfx_test(show_colour_source_test LABEL unit SOURCES show_colour_source_test.cpp LIBS cfx_show)
cfx_test(show_composer_test LABEL unit SOURCES show_composer_test.cpp LIBS cfx_show)
