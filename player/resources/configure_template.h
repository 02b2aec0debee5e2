#pragma once
// Dialog template 1004: the Configure dialog, in dialog units.

#include "platform/ui/dialog.h"

extern const DialogTemplate configure_dialog_template;
