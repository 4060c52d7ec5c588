#include "archive/Run.h"

#include "archive/Entries.h"
#include "archive/FormControls.h"
#include "archive/Paths.h"
#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "base/Percent.h"
#include "crypto/PasswordPreparation.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

constexpr int kAttemptLimit = 3;
constexpr size_t kFailedNamesShown = 10;
const char kSetupFolderName[] = "sfd_inst";

// Marks the form as running for the life of one run, so that an OK click taken
// by a pump inside the run cannot start a second one on the same stream.
class TRunScope {
 public:
  explicit TRunScope(TMainForm& form) : form_(form) { form_.RunInProgress = true; }
  ~TRunScope() { form_.RunInProgress = false; }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TMainForm& form_;
};

// Sets the archive back to its start however the run ends.
class TArchiveRewind {
 public:
  explicit TArchiveRewind(TMainForm& form) : form_(form) {}
  ~TArchiveRewind() {
    if (form_.ArchiveStream) form_.ArchiveStream->SetPosition(0);
  }
  TArchiveRewind(const TArchiveRewind&) = delete;
  TArchiveRewind& operator=(const TArchiveRewind&) = delete;

 private:
  TMainForm& form_;
};

void ShowRunError(TMainForm& form, const std::string& text) {
  platform::Beep(platform::kBeepExclamation);
  platform::ShowMessageBox(form.MainForm, text, Localized(form, "DAD Fehler"), platform::kMbOk);
}

std::string FailedEntriesText(const TMainForm& form) {
  std::string text = Localized(form, "Nicht alle Dateien konnten entpackt werden!");
  const std::vector<TFailedEntry>& failed = form.FailedEntries;
  for (size_t i = 0; i < failed.size() && i < kFailedNamesShown; ++i)
    text += "\r\n" + platform::ArchiveTextToUtf8(failed[i].Name);
  if (failed.size() > kFailedNamesShown) text += "\r\n...";
  return text;
}

// The message file first, then the marked file or else the destination in the
// file explorer.
void RunCompletionActions(const TMainForm& form) {
  if (!form.MessageFilePath.empty()) OpenInFolder(form.MessageFilePath);
  if (!form.RunAfterPath.empty()) {
    OpenInFolder(form.RunAfterPath);
  } else if (!form.ExtractedFolder.empty()) {
    ShowInExplorer(form.ExtractedFolder);
  }
}

// The working state, the walk and what follows it. Any failure that the walk
// lets pass ends up here as one message; the window then stays open. When the
// session is ending, nothing follows the walk: the program ends without a word.
void ExtractAndFinish(TMainForm& form) {
  try {
    ShowControl(form.StatusLabel);
    SetControlText(form.StatusLabel, Localized(form, "Bitte etwas Geduld..."));
    ShowControl(form.ProgressBar);
    form.AbortRequested = false;
    SetControlText(form.CancelButton, Localized(form, "Abbruch"));
    ExtractEntries(form);
    if (form.SessionEnding) return;
    if (!form.FailedEntries.empty()) {
      ShowRunError(form, FailedEntriesText(form));
      return;
    }
    if (!form.AbortRequested) RunCompletionActions(form);
    platform::Beep(platform::kBeepDefault);
    platform::PumpPendingMessages();
    RequestClose(form);
  } catch (...) {
    if (!form.SessionEnding) ShowRunError(form, Localized(form, "Fehler beim Entschl\xFCsseln!"));
  }
}

void ShowWrongPassword(TMainForm& form) {
  ShowRunError(form, Localized(form,
                               "Pr\xFC"
                               "fsummenfehler"));
  if (++form.FailedAttempts >= kAttemptLimit) RequestClose(form);
}

// The password check. The hardened form's Argon2id takes about a second and
// holds its memory meanwhile: the status says so, the bar follows it, and the
// window's messages are let through.
TKeyVerdict UnlockShown(TMainForm& form) {
  if (!form.Trailer.Hardened) return UnlockArchive(form);
  const std::string status = ControlText(form.StatusLabel);
  ShowControl(form.StatusLabel);
  SetControlText(form.StatusLabel, Localized(form, "Schl\xFCssel wird berechnet"));
  platform::LetMessagesThrough();
  const TKeyVerdict verdict = UnlockArchive(form, [&form](uint64_t done, uint64_t total) {
    SetBarPosition(form.ProgressBar, Percent(static_cast<int64_t>(done), static_cast<int64_t>(total)));
    platform::LetMessagesThrough();
    return !form.SessionEnding;
  });
  SetBarPosition(form.ProgressBar, 0);
  SetControlText(form.StatusLabel, status);
  return verdict;
}

// A wrong password, in either form, as today's; a KDF record beyond the bounds
// as a file that is not an archive.
bool PasswordAccepted(TMainForm& form) {
  switch (UnlockShown(form)) {
    case TKeyVerdict::Match: return true;
    case TKeyVerdict::Mismatch: ShowWrongPassword(form); return false;
    case TKeyVerdict::Refused:
      ShowRunError(form, Localized(form, "Keine g\xFCltige Roreriderizaz-Datei"));
      return false;
    case TKeyVerdict::OutOfMemory: ShowRunError(form, Localized(form, "Fehler beim Entschl\xFCsseln!")); return false;
    case TKeyVerdict::Stopped: return false;
  }
  return false;
}

// TempFolder + "sfd_inst\\", stored in ExeFolder; returned when it exists
// afterwards, else "".
std::string PrepareSetupFolder(TMainForm& form) {
  form.ExeFolder = platform::TempFolder() + kSetupFolderName;
  if (form.ExeFolder.back() != '\\') form.ExeFolder += '\\';
  return CreateFolderTree(form.ExeFolder) ? form.ExeFolder : std::string();
}

}  // namespace

void RunExtraction(TMainForm& form) {
  if (form.RunInProgress) return;
  TRunScope running(form);
  // The key is made from the password in the archive's code page, the bytes
  // the ANSI edit box gave.
  form.Password = PreparePassword(platform::Utf8ToArchiveText(ControlText(form.PasswordEdit)));
  // A malformed escape empties the password: the run ends without a word.
  if (form.Password.empty()) return;
  ResolveDestination(form, ControlText(form.DestinationEdit));

  TArchiveRewind rewind(form);
  if (!CheckTrailerMagic(form)) {
    ShowRunError(form, Localized(form, "Keine g\xFCltige Roreriderizaz-Datei"));
    return;
  }
  if (!PasswordAccepted(form)) return;
  ExtractAndFinish(form);
  // The window is idle again, also where it stays open: Cancel exits.
  SetControlText(form.CancelButton, Localized(form, "Beenden"));
  SetControlText(form.StatusLabel, Localized(form, "Dateien entschl\xFCsselt"));
}

// "." and ".." both mean the current folder itself.
void ResolveDestination(TMainForm& form, const std::string& typed) {
  if (form.Trailer.SetupMode) {
    form.Destination = PrepareSetupFolder(form);
  } else {
    form.Destination = typed == "." || typed == ".." ? platform::CurrentFolder() : typed;
  }
  form.DestinationExists = platform::FolderExists(form.Destination) || CreateFolderTree(form.Destination);
}
