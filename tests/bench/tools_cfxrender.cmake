# The engine's frame cost per style against one frame's memcpy, printed as a table.
add_test(NAME cfxrender_bench COMMAND cfxrender --bench)
set_tests_properties(cfxrender_bench PROPERTIES LABELS bench TIMEOUT 1800)
