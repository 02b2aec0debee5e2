# The player shell: command line, exit texts, sleep table; the frame tick, the presentation
# geometry and the hotkeys on a screen in memory.
cfx_test(shell_command_line_test LABEL unit SOURCES unit/shell_command_line_test.cpp LIBS cfx_shell)
cfx_test(shell_show_test LABEL unit SOURCES unit/shell_show_test.cpp LIBS cfx_shell
  ENV SDL_VIDEODRIVER=dummy)
cfx_test(shell_host_options_test LABEL unit SOURCES unit/shell_host_options_test.cpp
  LIBS cfx_shell)
