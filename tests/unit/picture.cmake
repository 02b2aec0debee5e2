# Picture buffers: copies, resampling, clipped and unclipped rectangles, mirror tiling.
cfx_test(picture_test LABEL unit SOURCES picture_test.cpp LIBS cfx_picture)
