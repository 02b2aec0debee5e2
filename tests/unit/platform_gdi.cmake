# Pixel layouts and blits, device contexts, DIB sections and text of the GDI layer.
cfx_test(platform_gdi_test LABEL unit SOURCES unit/platform_gdi_test.cpp LIBS cfx_platform_gdi)
