cfx_test(tools_cfxrender_test LABEL integration SOURCES tools_cfxrender_test.cpp
         LIBS cfx_data cfx_engine TIMEOUT 300)
add_dependencies(tools_cfxrender_test cfxrender)
