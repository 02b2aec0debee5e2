# Fuzzing of the two picture decoders. The entry functions take any bytes. Under every compiler
# a plain main replays the real test files (whole and cut short) through them, so the fuzz label
# always runs; under clang they are also built as libFuzzer targets, with the decoder compiled
# into the target so that its coverage guides the fuzzer, and run for a short seeded stretch
# that starts from the same files.
set(data_fuzz_corpus ${CFX_TESTDATA_DIR}/bmp ${CFX_TESTDATA_DIR}/jpeg)
set(data_fuzz_sources_bmp ${PROJECT_SOURCE_DIR}/player/data/bmp_file.cpp)
set(data_fuzz_sources_jpeg ${PROJECT_SOURCE_DIR}/player/data/jpeg_decoder.cpp)
# Runs per target: each takes 30 to 40 s on a Debug build.
set(data_fuzz_runs_bmp 20000)
set(data_fuzz_runs_jpeg 100000)
foreach(decoder bmp jpeg)
  set(entry ${CMAKE_CURRENT_LIST_DIR}/data_decode_${decoder}_fuzz.cpp)

  add_executable(data_decode_${decoder}_replay ${entry}
                 ${CMAKE_CURRENT_LIST_DIR}/data_fuzz_replay_main.cpp)
  target_link_libraries(data_decode_${decoder}_replay PRIVATE cfx_data)
  add_test(NAME data_decode_${decoder}_replay
           COMMAND data_decode_${decoder}_replay ${data_fuzz_corpus})
  set_tests_properties(data_decode_${decoder}_replay PROPERTIES LABELS fuzz TIMEOUT 300)

  if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    find_package(JPEG REQUIRED)
    add_executable(data_decode_${decoder}_fuzz ${entry} ${data_fuzz_sources_${decoder}})
    target_link_libraries(data_decode_${decoder}_fuzz PRIVATE cfx_picture cfx_common JPEG::JPEG)
    set(fuzz_flags -fsanitize=fuzzer -O2)
    if(NOT CFX_SANITIZE)
      list(APPEND fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    endif()
    target_compile_options(data_decode_${decoder}_fuzz PRIVATE ${fuzz_flags})
    # Pictures of at most 1 megapixel keep every run fast; the bound itself is still fuzzed.
    target_compile_definitions(data_decode_${decoder}_fuzz PRIVATE
                               CFX_MAX_DECODED_PIXELS=1048576)
    target_link_options(data_decode_${decoder}_fuzz PRIVATE ${fuzz_flags})
    # New inputs go to a scratch folder, so the shared files are only read; a crashing input
    # is kept in the build folder.
    add_test(NAME data_decode_${decoder}_fuzz
             COMMAND sh -c "work=$(mktemp -d) && trap 'rm -rf \"$work\"' EXIT && \"$0\" -seed=1 -runs=${data_fuzz_runs_${decoder}} -max_total_time=60 -max_len=65536 -timeout=30 -rss_limit_mb=3072 -artifact_prefix=\"$1\" \"$work\" \"$2\" \"$3\""
                     $<TARGET_FILE:data_decode_${decoder}_fuzz>
                     ${CMAKE_CURRENT_BINARY_DIR}/data_decode_${decoder}_crash-
                     ${data_fuzz_corpus})
    set_tests_properties(data_decode_${decoder}_fuzz PROPERTIES LABELS fuzz TIMEOUT 600)
    if(CFX_FUZZ)
      add_dependencies(fuzz_targets data_decode_${decoder}_fuzz)
      cfx_list_fuzz_target(data_decode_${decoder}_fuzz ${CFX_TESTDATA_DIR}/${decoder})
    endif()
  endif()
endforeach()
