# The player's resources.
cfx_test(resources_icon_test LABEL unit SOURCES unit/resources_icon_test.cpp LIBS cfx_resources)
