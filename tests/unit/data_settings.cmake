cfx_test(data_libraries_test LABEL unit SOURCES unit/data_libraries_test.cpp LIBS cfx_data)
cfx_test(data_settings_test LABEL unit SOURCES unit/data_settings_test.cpp LIBS cfx_data)
cfx_test(data_playlist_test LABEL unit SOURCES unit/data_playlist_test.cpp LIBS cfx_data)
