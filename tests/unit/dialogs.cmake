# The dialogs: the Configure dialog's tables, and the dialog itself on SDL's headless driver.
cfx_test(dialogs_configure_tables_test LABEL unit SOURCES unit/dialogs_configure_tables_test.cpp
  LIBS cfx_dialogs)
cfx_test(dialogs_configure_test LABEL unit SOURCES unit/dialogs_configure_test.cpp
  LIBS cfx_dialogs ENV SDL_VIDEODRIVER=dummy)
cfx_test(dialogs_supercfg_test LABEL unit SOURCES unit/dialogs_supercfg_test.cpp
  LIBS cfx_dialogs ENV SDL_VIDEODRIVER=dummy)
cfx_test(dialogs_about_box_test LABEL unit SOURCES unit/dialogs_about_box_test.cpp
  LIBS cfx_dialogs ENV SDL_VIDEODRIVER=dummy)
