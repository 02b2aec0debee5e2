#pragma once
// What the button and trackbar messages do to a control's state, apart from any window: the
// control procedure applies them and redraws when asked, and tests check them on plain states.

#include "platform/ui/controls.h"

struct StateAnswer {
    bool handled = false;  // the message is one of the kind's own
    LResult result = 0;
    bool redraw = false;  // the state changed in a way that shows
};

// BM_GETCHECK, BM_SETCHECK, BM_GETSTATE and BM_SETSTATE; focused: the control has the focus.
StateAnswer answer_button_message(ControlState& state, uint32_t message, WParam wparam,
                                  bool focused);
// TBM_GET*, TBM_SET* of range, position, line and page.
StateAnswer answer_trackbar_message(ControlState& state, uint32_t message, WParam wparam,
                                    LParam lparam);
// The check state a click leaves: automatic boxes go round their states, others keep theirs.
uint32_t check_after_click(const ControlState& state);
