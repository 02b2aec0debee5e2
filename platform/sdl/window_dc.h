#pragma once
// Device contexts of windows: GDI drawing straight into a shown window's client area (or a
// control's part of its dialog).

#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

// A context drawing into the window's client area; nullptr when the window is not on screen.
std::unique_ptr<DeviceContext> get_dc(WindowHandle window);
// Shows what was drawn and ends the context.
bool release_dc(WindowHandle window, std::unique_ptr<DeviceContext> dc);
