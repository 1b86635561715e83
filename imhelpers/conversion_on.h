// Switches the input method's conversion on by synthesising its key through XTest.
#pragma once

#include <X11/Xlib.h>

// Sends the key named by the display's "conversionOnKeys" resource (Ctrl+space when
// it is not set). Nothing is sent when the server has no XTest extension.
void wordentry_switch_conversion_on(Display *display);
