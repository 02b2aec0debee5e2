# Movie data files and the picture decoders. The decoders are checked against other programs'
# decoding of real files (djpeg, ImageMagick), run as processes at test time.
cfx_test(data_bmp_test LABEL unit SOURCES data_bmp_test.cpp LIBS cfx_data)
cfx_test(data_jpeg_test LABEL unit SOURCES data_jpeg_test.cpp LIBS cfx_data)
cfx_test(data_movie_test LABEL unit SOURCES data_movie_test.cpp LIBS cfx_data)
