#include "base/LocalizedText.h"

#include "platform/Text.h"

namespace {

struct TextRow {
  const char* key;
  const char* german;  // null: the key as the caller wrote it
  const char* english;
};

// No two keys are equal ignoring case, so the first match is the only one.
const TextRow kTexts[] = {
    {"Entschl\xFCssle", nullptr, "Decrypting"},
    {"Initialisierung...", nullptr, "Initializing..."},
    {"Keine g\xFCltige Roreriderizaz-Datei", nullptr, "Not a valid DAD-File"},
    {"DAD Fehler", nullptr, "DAD-Error"},
    {"Pr\xFC" "fsummenfehler", nullptr, "Checksum not valid"},
    {"Bitte etwas Geduld...", nullptr, "Please be patient..."},
    {"Fehler beim Entschl\xFCsseln!",
     "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC" "bertragen worden",
     "An error occured during decryption!. May be DAD-File is corrupted"},
    {"Dateien entschl\xFCsselt", nullptr, "Files decrypted"},
    {"Hinweis", nullptr, "Hint"},
    {"Dekomprimiere ", nullptr, "Decompressing "},
    {"Falsches Format", nullptr, "Wrong file format"},
    {"Installation", "Installationsmodus", "Setup mode"},
    {"Sie m\xFCssen ein Passwort eingeben!", nullptr, "You must enter a password!"},
    {"Passwort:", "Passworteingabe", "Password"},
    {"Zielverzeichnis", "Zielverzeichnis", "Destination"},
    {"OK", nullptr, "OK"},
    {"Beenden", "Beenden", "Exit"},
    {"Abbruch", "Abbruch", "Cancel"},
    {"Nicht alle Dateien konnten entpackt werden!", nullptr, "Not all files could be extracted!"},
};

}  // namespace

std::string LocalizedText(uint8_t language, const std::string& key) {
  for (const TextRow& row : kTexts) {
    if (!platform::TextEqualIgnoreCase(key, row.key)) continue;
    switch (language) {
      case 0: return row.german ? row.german : key;
      case 1: return row.english;
      default: return "";
    }
  }
  return key;
}
