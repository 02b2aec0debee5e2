# The real cfxpack program, started as a process.
cfx_test(tools_cfxpack_cli_test LABEL integration SOURCES integration/tools_cfxpack_cli_test.cpp
         LIBS cfx_platform_core)
target_compile_definitions(tools_cfxpack_cli_test PRIVATE CFXPACK_PATH="$<TARGET_FILE:cfxpack>")
add_dependencies(tools_cfxpack_cli_test cfxpack)
