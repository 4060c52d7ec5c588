/*
 * Hooks one EntryProgress at a time into the form: the static OnDecrypt reaches it through the
 * file-level pointer, the inflate hook through its capture, and both check for interruption before
 * redrawing the bar.
 */
#include "dad/cli/EntryProgress.h"

#include "dad/host/Interruption.h"

namespace dad {

namespace {
EntryProgress* active = nullptr;
}  // namespace

EntryProgress::EntryProgress(TMainForm& form, TerminalProgress& bar) : form_(form), bar_(bar) {
  active = this;
  form_.Hooks.DecryptProgress = &EntryProgress::OnDecrypt;
  form_.Hooks.DecompressProgress = [this](TDecompressionStream&) {
    GiveUpIfInterrupted(form_);
    Show();
  };
}

EntryProgress::~EntryProgress() {
  form_.Hooks.DecryptProgress = nullptr;
  form_.Hooks.DecompressProgress = nullptr;
  active = nullptr;
}

void EntryProgress::OnDecrypt(int32_t done) {
  if (!active) return;
  GiveUpIfInterrupted(active->form_);
  // A 0 opens a new decryption, so the last one's bytes move into finished_: reports of 100, 0, 40
  // show 140.
  if (done == 0) {
    active->finished_ += active->current_;
    active->current_ = 0;
  } else {
    active->current_ = done;
  }
  active->Show();
}

void EntryProgress::Show() { bar_.Update(form_.CurrentFileName, finished_ + current_); }

}  // namespace dad
