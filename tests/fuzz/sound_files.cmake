# Fuzzing of the sound player's outside bytes: a sample bank from its scrambled bytes to the
# decoded sound, and the sound settings record with the channel set-up made from it.
set(sound_files_corpus ${CMAKE_CURRENT_LIST_DIR}/corpus)
cfx_fuzz_target(sound_bank SOURCE ${CMAKE_CURRENT_LIST_DIR}/sound_bank_fuzz.cpp
                LIBS cfx_sound CORPUS ${sound_files_corpus}/sound_bank)
cfx_fuzz_target(common_sound_settings
                SOURCE ${CMAKE_CURRENT_LIST_DIR}/common_sound_settings_fuzz.cpp
                LIBS cfx_sound CORPUS ${sound_files_corpus}/common_sound_settings)
