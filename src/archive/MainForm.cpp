/*
 * Defines the one global FormRef, which starts null.
 */
#include "archive/MainForm.h"

TMainForm* FormRef = nullptr;
