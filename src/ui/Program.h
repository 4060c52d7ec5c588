// The program's entry: builds the window, runs the startup sequence and the
// message loop. Takes no arguments and reads no configuration.
#pragma once

// Returns the exit status, always 0.
int ProgramEntry();
