# Fuzzing of what other processes can hand the platform layer: a window's description file, a
# received datagram with its control bytes, and the pack's key file with the install folder
# worked out from it.
set(platform_link_corpus ${CMAKE_CURRENT_LIST_DIR}/corpus)
cfx_fuzz_target(platform_link_description
                SOURCE ${CMAKE_CURRENT_LIST_DIR}/platform_link_description_fuzz.cpp
                LIBS cfx_platform_window CORPUS ${platform_link_corpus}/platform_link_description)
cfx_fuzz_target(platform_key_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/platform_key_file_fuzz.cpp
                LIBS cfx_common cfx_platform_core CORPUS ${platform_link_corpus}/platform_key_file)
cfx_fuzz_target(platform_link_datagram
                SOURCE ${CMAKE_CURRENT_LIST_DIR}/platform_link_datagram_fuzz.cpp
                LIBS cfx_platform_window CORPUS ${platform_link_corpus}/platform_link_datagram)
