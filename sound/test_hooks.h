#pragma once
// Hooks that only tests use, switched on by environment variables that nothing else sets:
//
//   CFXSOUND_TEST_STATUS_FILE=<path>     the generator writes "state level playing" there
//                                        (fade state, level, channels playing) whenever one
//                                        of them changes
//   CFXSOUND_TEST_SILENCE_LIMIT_S=<n>    seconds of silence that end a generator with
//                                        stay_running 0, in place of 60
//
// Without them the program behaves as shipped.

// Reads the variables once, at the start of generator mode.
void read_test_hooks();

// Writes the status file if asked for and something changed since the last write.
void report_test_status();
