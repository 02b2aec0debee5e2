cfx_test(common_random_test LABEL unit SOURCES unit/common_random_test.cpp LIBS cfx_common)
cfx_test(common_record_file_test LABEL unit SOURCES unit/common_record_file_test.cpp LIBS cfx_common)
cfx_test(common_folders_test LABEL unit SOURCES unit/common_folders_test.cpp LIBS cfx_common)
cfx_test(platform_core_test LABEL unit SOURCES unit/platform_core_test.cpp LIBS cfx_common)
