#include "ui/Unattended.h"

#include <optional>

#include "archive/Entries.h"
#include "archive/Paths.h"
#include "archive/PasswordCheck.h"
#include "archive/Run.h"
#include "archive/Trailer.h"
#include "base/LocalizedText.h"
#include "base/Stream.h"
#include "crypto/PasswordPreparation.h"
#include "platform/FirstLine.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/RunReport.h"

namespace {

// What a wrong password is told, as the window tells it.
const char kChecksumError[] = "Pr\xFC\x66summenfehler";

uint8_t LanguageOf(const TMainForm& form) { return ParseAppearance(form.Trailer.Appearance).LanguageCode; }

// The password as the window's run makes it from the typed text: in the
// archive's code page, its escapes resolved. Empty when an escape is malformed.
std::string PreparedPassword(const std::string& utf8) { return PreparePassword(platform::Utf8ToArchiveText(utf8)); }

// The body copy's progress report: the moment to look whether the session is
// ending, as the window does when it lets its messages through.
void NoteSessionEnd(int32_t) {
  if (FormRef && platform::SessionEnding()) FormRef->SessionEnding = FormRef->AbortRequested = true;
}

// Makes `form` the one FormRef for the life of the run.
class TFormReference {
 public:
  explicit TFormReference(TMainForm& form) { FormRef = &form; }
  ~TFormReference() { FormRef = nullptr; }
  TFormReference(const TFormReference&) = delete;
  TFormReference& operator=(const TFormReference&) = delete;
};

int Extract(TMainForm& form, const TSwitches& switches, TRunReport& report) {
  form.Hooks.EntryWritten = [&report](const std::string& path) { report.Written(path); };
  TFormReference reference(form);
  form.Hooks.DecryptProgress = NoteSessionEnd;
  bool damaged = false;
  try {
    ExtractEntries(form);
  } catch (...) {
    damaged = true;
  }
  if (form.SessionEnding) {
    report.Line("Sitzung beendet");
    return kExitSessionEnded;
  }
  for (const TFailedEntry& failed : form.FailedEntries)
    report.Line("Nicht entpackt: ", platform::ArchiveTextToUtf8(failed.Name) + ": " + failed.Reason);
  if (damaged) {
    report.Line("Fehler beim Entschl\xFCsseln!");
    return kExitNoArchive;
  }
  if (!form.FailedEntries.empty()) {
    report.Line("Nicht alle Dateien konnten entpackt werden!");
    return kExitSomeNotWritten;
  }
  if (!switches.NoRun && !form.RunAfterPath.empty()) OpenInFolder(form.RunAfterPath);
  report.Line("Dateien entschl\xFCsselt");
  return kExitAllWritten;
}

// The password against the archive: nothing when it opens the archive, else
// the run's exit status, its line told. The hardened form derives the key
// (Argon2id, up to seconds), which the end of the session stops.
std::optional<int> RefusedByKeyCheck(TMainForm& form, TRunReport& report) {
  switch (UnlockArchive(form, [](uint64_t, uint64_t) { return !platform::SessionEnding(); })) {
    case TKeyVerdict::Match: return std::nullopt;
    case TKeyVerdict::Mismatch: report.Line(kChecksumError); return kExitPassword;
    case TKeyVerdict::Refused: report.Line("Keine g\xFCltige Roreriderizaz-Datei"); return kExitNoArchive;
    case TKeyVerdict::OutOfMemory:
      report.Line("Zu wenig Speicher, um den Schl\xFCssel zu berechnen");
      return kExitKeyMemory;
    case TKeyVerdict::Stopped: report.Line("Sitzung beendet"); return kExitSessionEnded;
  }
  return kExitNoArchive;
}

}  // namespace

int RunUnattended(const TSwitches& switches) {
  TMainForm form;
  OpenArchive(form);
  const bool archive = ReadTrailer(form) == TTrailerFault::None;
  TRunReport report(archive ? LanguageOf(form) : 0);
  if (switches.LogFile && !report.OpenLog(*switches.LogFile)) {
    report.Line("Protokolldatei nicht schreibbar: ", *switches.LogFile);
    return kExitBadSwitches;
  }
  if (!switches.Unknown.empty()) {
    for (const std::string& argument : switches.Unknown) report.Line("Unbekannter Schalter: ", argument);
    return kExitBadSwitches;
  }
  if (!archive) {
    report.Line("Keine g\xFCltige Roreriderizaz-Datei");
    return kExitNoArchive;
  }

  std::optional<std::string> password = switches.Password;
  if (switches.PasswordFile && !(password = platform::ReadFirstLine(*switches.PasswordFile))) {
    report.Line("Passwortdatei nicht lesbar: ", *switches.PasswordFile);
    return kExitBadSwitches;
  }
  if (!password || password->empty()) {
    report.Line("Sie m\xFCssen ein Passwort eingeben!");
    return kExitPassword;
  }
  form.Password = PreparedPassword(*password);
  // The window makes the destination before it checks the password; here a
  // wrong password leaves nothing behind.
  if (form.Password.empty()) {
    report.Line(kChecksumError);
    return kExitPassword;
  }
  platform::WatchSessionEnd();
  if (const std::optional<int> refused = RefusedByKeyCheck(form, report)) return *refused;
  ResolveDestination(form, switches.Destination.value_or(form.ExeFolder));
  // The window falls back to the package's folder; a script asked for this
  // one, and writing elsewhere would be a surprise it may never notice.
  if (!form.DestinationExists) {
    report.Line("Zielordner kann nicht angelegt werden: ", form.Trailer.SetupMode ? form.ExeFolder : form.Destination);
    return kExitBadSwitches;
  }
  return Extract(form, switches, report);
}

std::string SwitchesHelp(uint8_t language) {
  const std::string text = LocalizedText(language, "Schalter");
  return text.empty() ? LocalizedText(1, "Schalter") : text;
}

uint8_t PackageLanguage() {
  TMainForm form;
  OpenArchive(form);
  return ReadTrailer(form) == TTrailerFault::None ? LanguageOf(form) : 0;
}
