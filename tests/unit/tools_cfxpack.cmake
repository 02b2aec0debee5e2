# cfxpack's commands, read back with the players' own readers and decoders.
cfx_test(tools_cfxpack_test LABEL unit SOURCES unit/tools_cfxpack_test.cpp LIBS cfx_pack TIMEOUT 300)
