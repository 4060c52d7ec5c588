// The extractor's entry point: everything it does is in ProgramEntry.
#include <windows.h>

#include "ui/Program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return ProgramEntry(); }
