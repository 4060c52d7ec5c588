// Dressing the window by the archive's appearance record (archive/Format.h).
#pragma once

#include "archive/Format.h"
#include "archive/MainForm.h"

// Colours the controls, sets Language and gives the two labels and the OK and
// Cancel buttons their texts in that language.
void ApplyAppearance(TMainForm& form, const AppearanceRecord& record);
