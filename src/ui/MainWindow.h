// The program's one window: every control at its fixed place, hidden until the
// message loop starts, with the event handlers and progress display attached.
#pragma once

#include "archive/MainForm.h"

// Creates TMainForm (stored in FormRef) and its window. A form built before is
// released first, so tests can build one window after another.
TMainForm& BuildMainWindow();
// Releases TMainForm and its controls; FormRef becomes null.
void ReleaseMainWindow();
