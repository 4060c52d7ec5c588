// The extraction run started by the OK button.
//
// Outcomes of a run (each error box follows MessageBeep(48), caption "DAD Fehler"):
//   prepared password empty      nothing happens
//   magic not recognised         "Keine g\xFCltige ...-Datei"; window stays open
//   digest mismatch              "Pr\xFCfsummenfehler"; the third one closes the window
//   damaged table, bad name      "Fehler beim Entschl\xFCsseln!"; window stays open
//   entries not written          "Nicht alle Dateien konnten entpackt werden!" and
//                                their names, also after an abort; window stays open
//   completed                    completion actions, MessageBeep(0), close request
//   aborted                      MessageBeep(0), close request
//   session ending in the walk   nothing more: no box, no beep, no completion
//                                action, no close request (the program is ending)
// Whatever the outcome after the destination step, ArchiveStream ends at 0. A
// run that got as far as the walk leaves Cancel captioned "Beenden" again, so
// that it exits where the window stays open.
#pragma once

#include <string>

#include "archive/MainForm.h"

// Runs one extraction inside the OK click. A call made while a run is in
// progress (an OK click reached through the message pumps) is ignored.
void RunExtraction(TMainForm& form);

// Destination: the setup folder in setup mode, else the folder `typed` names
// (as in the destination field); made when missing. DestinationExists tells
// whether it exists afterwards.
void ResolveDestination(TMainForm& form, const std::string& typed);
