// The steps between building the window and showing it: open the program's own
// file as the archive and dress the window from its trailer, or tell that the
// window is not to be shown at all.
#pragma once

#include <string>

#include "archive/MainForm.h"

// Runs once, before the window is shown. False, with no message, for a missing
// magic (no archive, or a certificate table that is not well formed) or a
// declined notice: the program then ends without showing the window.
bool StartupSequence(TMainForm& form);

// The rich-text document appended below the info text: seven lines joined by
// CR LF, pointing to the default link.
std::string AboutText();
