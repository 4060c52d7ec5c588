/*
 * Two progress callbacks, one for decryption and one for inflation, reach the window through
 * FormRef. They do nothing while there is no form or no main control. Each writes a status line
 * naming CurrentFileName at its start. Then it sets the bar and the caption to the same percentage
 * and lets queued messages run.
 */
#include "ui/Progress.h"

#include <algorithm>
#include <string>

#include "archive/FormControls.h"
#include "base/Percent.h"
#include "platform/Controls.h"

namespace {

// Null before BuildMainWindow, after ReleaseMainWindow, or before BuildForm has set the main
// control.
TMainForm* ShownForm() { return FormRef != nullptr && FormRef->MainForm != nullptr ? FormRef : nullptr; }

void ShowPercent(TMainForm& form, int percent) {
  form.ProgressBar->SetPosition(percent);
  form.MainForm->SetText(std::to_string(percent) + " %");
}

}  // namespace

void ShowDecryptProgress(int32_t done) {
  TMainForm* form = ShownForm();
  if (form == nullptr) return;
  // While CurrentFileName is still empty, the start shows the generic initialising text instead of
  // a name.
  if (done == 0) {
    std::string text = form->CurrentFileName.empty()
                           ? Localized(*form, "Initialisierung...")
                           : Localized(*form, "Entschl\xFCssle") + " " + form->CurrentFileName;
    form->StatusLabel->SetText(text);
  } else if (form->ProgressTotal > 0) {
    ShowPercent(*form, Percent(done, form->ProgressTotal));
  }
  platform::LetMessagesThrough();
}

void ShowDecompressProgress(TDecompressionStream& stream) {
  TMainForm* form = ShownForm();
  if (form == nullptr) return;
  // ProgressTotal is the compressed size here, which the inflated count passes
  // for every entry that compresses; the entry's own size is the right measure.
  int percent = std::min(100, Percent(stream.Position(), form->EntryPlainSize));
  if (percent == 0) {
    form->StatusLabel->SetText(Localized(*form, "Dekomprimiere ") + form->CurrentFileName);
    // Painted at once, so the new status text shows before the inflation goes on.
    platform::PumpPaintMessages(*form->StatusLabel);
  }
  ShowPercent(*form, percent);
  platform::LetMessagesThrough();
}
