// Null-safe access to the controls of TMainForm. The walk also runs without a
// window (dad, the run with switches): there every control pointer is null and
// these do nothing. The run behind OK always has its window, and takes them
// too, so that archive/ reaches the controls one way.
#pragma once

#include <string>

#include "archive/MainForm.h"
#include "base/LocalizedText.h"
#include "platform/Cp1252.h"

inline std::string ControlText(const platform::Control* control) { return control ? control->Text() : std::string(); }

inline void SetControlText(platform::Control* control, const std::string& text) {
  if (control) control->SetText(text);
}

inline void ShowControl(platform::Control* control) {
  if (control) control->SetVisible(true);
}

inline void SetBarPosition(platform::Control* bar, int position) {
  if (bar) bar->SetPosition(position);
}

// The close request goes to the main window; without one there is nothing to close.
inline void RequestClose(TMainForm& form) {
  if (form.MainForm) platform::PostCloseRequest(*form.MainForm);
}

// A language-dependent text in the archive's language, in UTF-8 as the window
// takes it (the table is CP1252 on every system).
inline std::string Localized(const TMainForm& form, const std::string& key) {
  return Cp1252ToUtf8(LocalizedText(form.Language, key));
}
