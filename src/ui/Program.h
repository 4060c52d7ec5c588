// The program's entry: reads the switches on its command line (ui/Switches.h),
// then either runs without a window (/S, ui/Unattended.h), shows the list of
// switches (/?), or builds the window and runs the startup sequence, and only
// when that dressed it from a trailer shows it and runs the message loop.
// Reads no configuration.
#pragma once

// Returns the exit status: that of the run with /S, else 0.
int ProgramEntry();
