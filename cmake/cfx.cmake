# Helpers shared by every module's CMakeLists.

# cfx_module(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose headers are included from the repository root ("common/record_file.h").
function(cfx_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# cfx_test(<name> LABEL <unit|integration|sound|fuzz|bench> SOURCES ... [LIBS ...]
#          [ENV VAR=value ...] [TIMEOUT seconds] [SERIAL])
# A GoogleTest executable; each TEST becomes one ctest test carrying the label.
function(cfx_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Sources are named relative to the fragment that registers them, or to tests/.
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    if(NOT IS_ABSOLUTE ${source} AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/${source})
      set(source ${CMAKE_CURRENT_LIST_DIR}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CFX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CFX_BINARY_DIR="${PROJECT_BINARY_DIR}"
    CFX_TESTDATA_DIR="${CFX_TESTDATA_DIR}")
  set(props LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ENV)
    list(APPEND props ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# cfx_fuzz_target(<name> SOURCE <entry.cpp> LIBS ... CORPUS <folder>...)
# One fuzz target over an entry function that takes any bytes. Under every compiler a replay
# program runs the seed corpus (whole and cut short) through it as a test of the fuzz label; in a
# fuzzing build (CFX_FUZZ, clang) it is also a libFuzzer program <name>_fuzz, which
# scripts/fuzz runs.
function(cfx_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS;CORPUS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz/data_fuzz_replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_CORPUS})
  # Under the sanitizers, leaks inside the system's decoding libraries are not ours to find.
  set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sound/sound_lsan.supp")
  if(CFX_FUZZ)
    add_executable(${name}_fuzz ${ARG_SOURCE})
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_LIBS})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name}_fuzz)
    cfx_list_fuzz_target(${name}_fuzz ${ARG_CORPUS})
  endif()
endfunction()

# Names a libFuzzer program and its seed folders in fuzz_targets.txt of the build, one line
# each: "<name> <program> <seed folder>...", which scripts/fuzz reads.
function(cfx_list_fuzz_target target)
  string(JOIN " " seeds ${ARGN})
  set_property(GLOBAL APPEND_STRING PROPERTY CFX_FUZZ_LIST "${target} $<TARGET_FILE:${target}> ${seeds}\n")
endfunction()
