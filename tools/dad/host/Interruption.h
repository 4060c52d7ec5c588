// dad interrupted: Ctrl-C, SIGINT, SIGTERM or SIGHUP (in dad.exe the
// console's Ctrl-C, Ctrl-Break and close). The walks and workers give up the
// entry they write and stop, the part files still there are removed, and dad
// ends with 128 and the signal's number (130 for Ctrl-C, 143 for SIGTERM),
// saying so. A part file is noted before it is made, so none escapes.
#pragma once

#include <string>

#include "archive/MainForm.h"

namespace dad {

// From now on, for the rest of the process; once is enough. Called where a
// walk begins, after any password prompt, which handles these signals itself.
void CatchInterruptions();

// Whether an interruption is being served: whoever writes an entry gives it
// up (SessionEnding) and stops the walk (AbortRequested).
bool Interrupting();

// Where a walk has ended: an interruption being served ends dad, so this
// never returns then; a part file the system would not make for want of
// open files raises HostFault, which stopped the walk.
void AwaitEndIfInterrupted();

// Sets `form` to have its part files noted and to give up its entry once an
// interruption is being served; for a form used on one thread at a time.
void WatchPartFiles(TMainForm& form);
// Called where a form's progress is reported, on its own thread.
void GiveUpIfInterrupted(TMainForm& form);

}  // namespace dad
