# Load-time cost of movie pictures and BMP files.
cfx_test(data_decoders_bench LABEL bench SOURCES data_decoders_bench.cpp LIBS cfx_data)
