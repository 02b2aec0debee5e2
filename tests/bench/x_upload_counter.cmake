# The upload counter scripts/bench-show preloads into the show and into the peer it measures.
add_library(cfx_x_upload_counter MODULE ${CMAKE_CURRENT_LIST_DIR}/x_upload_counter.c)
target_link_libraries(cfx_x_upload_counter PRIVATE dl)
set_target_properties(cfx_x_upload_counter PROPERTIES PREFIX "lib")
