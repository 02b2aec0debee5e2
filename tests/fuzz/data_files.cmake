# Fuzzing of the player's own files as outside bytes: the settings record, the two libraries,
# the playlist with its in-place index rewrite, "supercfg.bin", and a movie file from its
# scrambled bytes to the scaled picture.
set(data_files_corpus ${CMAKE_CURRENT_LIST_DIR}/corpus)
foreach(target data_settings data_libraries data_playlist data_supercfg)
  cfx_fuzz_target(${target} SOURCE ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp
                  LIBS cfx_data CORPUS ${data_files_corpus}/${target})
endforeach()
cfx_fuzz_target(data_movie SOURCE ${CMAKE_CURRENT_LIST_DIR}/data_movie_fuzz.cpp
                LIBS cfx_data cfx_resources CORPUS ${data_files_corpus}/data_movie)
