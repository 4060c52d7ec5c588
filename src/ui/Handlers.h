// What runs when the user works with the window: clicks, keys, the logo's
// paint and the window's end. BuildMainWindow attaches these to the events.
#pragma once

#include <string>

#include "archive/MainForm.h"

// Refuses an empty password field with a message; else shows the bar and runs
// the extraction inside the click.
void OkButtonClick(TMainForm& form);
// Asks a running extraction to stop, or closes the window outside a run.
void CancelButtonClick(TMainForm& form);
// Takes a folder from the chooser into Destination and the destination field.
void BrowseButtonClick(TMainForm& form);
// Shows or masks the typed password.
void MaskButtonClick(TMainForm& form);
void LinkLabelClick(TMainForm& form);
void InfoViewLinkClick(const std::string& link);
// Enter (virtual key 13) moves the focus on; other keys count for nothing.
void PasswordEditKeyUp(TMainForm& form, int key);
void DestinationEditKeyUp(TMainForm& form, int key);
// Closes the program file.
void MainFormDestroy(TMainForm& form);
// The session ends: a running extraction gives up its entry and stops, and the
// run ends without a word (see SessionEnding). The window is destroyed after.
void MainFormEndSession(TMainForm& form);
void LogoBoxPaint(TMainForm& form, platform::Canvas& canvas);

// Where a logo of w x h lands in a box of W x H: flush right and top when the
// box is larger in either direction, stretched over the box when the logo is
// larger without the box being larger, else (equal sizes) centred.
struct LogoPlacement {
  bool stretch = false;
  platform::Rect target;
};
LogoPlacement PlaceLogo(int boxWidth, int boxHeight, int logoWidth, int logoHeight);
