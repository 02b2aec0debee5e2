#pragma once
// The Configure dialog's "Preview": a full-screen test show of the current Transform Library
// item in a copy of the program, waited for; then everything the copy may have changed is read
// again.

#include "platform/window/window.h"

void run_test_show(WindowHandle dialog);
