// The steps between building the window and showing it: open the program's own
// file as the archive and dress the window from its trailer, or close.
#pragma once

#include <string>

#include "archive/MainForm.h"

// Runs once, before the message loop. A missing magic, an unreadable appearance
// record or a declined notice posts a close request and shows no message; the
// window then closes as soon as the loop starts.
void StartupSequence(TMainForm& form);

// The rich-text document appended below the info text: seven lines joined by
// CR LF, pointing to the default link.
std::string AboutText();
