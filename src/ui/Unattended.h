// A run started with /S: the window's run without the window. The same
// trailer readers, password check, destination and walk, so the same names
// are refused and the same part files used; one password attempt, the notice
// taken as answered Yes, no box, no beep, no explorer and no message file.
// The file marked to run after extraction is started unless /NORUN.
#pragma once

#include <cstdint>

#include "ui/Switches.h"

// The exit statuses of a run with /S; dad's numbers where they mean the same.
enum TExitStatus : int {
  kExitAllWritten = 0,
  kExitSomeNotWritten = 1,  // the others are written
  kExitBadSwitches = 2,     // or a destination that cannot be made; nothing is written
  kExitNoArchive = 3,       // no archive, or a damaged one
  kExitPassword = 4,        // wrong or missing
  kExitSessionEnded = 5,    // the system's session ended during the run
  kExitKeyMemory = 6,       // the key could not be derived for want of memory; nothing is written
};

// Runs the package's archive with `switches` (Silent set) and tells the
// outcome on the console and in the log (ui/RunReport.h).
int RunUnattended(const TSwitches& switches);

// The list of switches and exit statuses in the package's language (/?),
// CP1252, and where the program's own texts have none, English.
std::string SwitchesHelp(uint8_t language);
// The package's language, from its appearance record; German when the program
// file carries no archive.
uint8_t PackageLanguage();
