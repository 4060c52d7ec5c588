/*
 * Turns a German key into the text for a language through one fixed table. Each row holds a key,
 * an optional German wording and an English wording. LocalizedText compares the caller's key with
 * each row's key after folding both with Cp1252Upper, and the first match decides the result. A
 * key with no row comes back as given, whatever the language.
 */
#include "base/LocalizedText.h"

#include "platform/Cp1252.h"

namespace {

// One table row. The key is what callers pass; the two wordings are what they get back.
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
    {"Pr\xFC"
     "fsummenfehler",
     nullptr, "Checksum not valid"},
    {"Bitte etwas Geduld...", nullptr, "Please be patient..."},
    {"Fehler beim Entschl\xFCsseln!",
     "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
     "bertragen worden",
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
    // The lines of a run started with switches, and the list of switches.
    {"Unbekannter Schalter: ", nullptr, "Unknown switch: "},
    {"Nicht entpackt: ", nullptr, "Not extracted: "},
    {"Passwortdatei nicht lesbar: ", nullptr, "Password file cannot be read: "},
    {"Protokolldatei nicht schreibbar: ", nullptr, "Log file cannot be written: "},
    {"Zielordner kann nicht angelegt werden: ", nullptr, "Destination folder cannot be created: "},
    {"Sitzung beendet", nullptr, "Session ended"},
    {"Zu wenig Speicher, um den Schl\xFCssel zu berechnen", nullptr, "Not enough memory to derive the key"},
    {"Schalter",
     "Schalter f\xFCr das Entpacken ohne Fenster:\r\n\r\n"
     "/S\tohne Fenster und ohne R\xFC"
     "ckfrage entpacken\r\n"
     "/D=Ordner\tZielverzeichnis; als letzter Schalter, Leerzeichen ohne Anf\xFChrungszeichen erlaubt;\r\n"
     "\tin Anf\xFChrungszeichen (\"/D=C:\\a b\") d\xFCrfen weitere Schalter folgen\r\n"
     "/P=Passwort\tdas Passwort; andere Benutzer des Rechners k\xF6nnen es sehen\r\n"
     "/PF=Datei\tdas Passwort aus der ersten Zeile der Datei (UTF-8); andere sehen es nicht\r\n"
     "/NORUN\tdie zum Start markierte Datei nicht starten\r\n"
     "/L=Datei\tProtokoll in die Datei schreiben (UTF-8)\r\n"
     "/?\tdiese Liste\r\n\r\n"
     "R\xFC"
     "ckgabewerte mit /S:\r\n"
     "0\talle Dateien entpackt\r\n"
     "1\tnicht alle Dateien entpackt\r\n"
     "2\tfalsche Schalter, oder der Zielordner kann nicht angelegt werden\r\n"
     "3\tkein oder ein besch\xE4"
     "digtes Paket\r\n"
     "4\tfalsches oder fehlendes Passwort\r\n"
     "5\tSitzung w\xE4hrend des Entpackens beendet\r\n"
     "6\tzu wenig Speicher, um den Schl\xFCssel zu berechnen",
     "Switches for extraction without the window:\r\n\r\n"
     "/S\textract without window or question\r\n"
     "/D=folder\tdestination; last on the line, blanks allowed without quotes;\r\n"
     "\tin quotes (\"/D=C:\\a b\") other switches may follow\r\n"
     "/P=password\tthe password; other users of the machine can see it\r\n"
     "/PF=file\tthe password from the file's first line (UTF-8); others cannot see it\r\n"
     "/NORUN\tdo not start the file marked to run\r\n"
     "/L=file\twrite a log to the file (UTF-8)\r\n"
     "/?\tthis list\r\n\r\n"
     "Exit statuses with /S:\r\n"
     "0\tall files extracted\r\n"
     "1\tnot all files extracted\r\n"
     "2\tbad switches, or the destination folder cannot be created\r\n"
     "3\tno package, or a damaged one\r\n"
     "4\twrong or missing password\r\n"
     "5\tsession ended during the extraction\r\n"
     "6\tnot enough memory to derive the key"},
    {"Schl\xFCssel wird berechnet", nullptr, "Deriving the key"},
};

}  // namespace

// Both the caller's key and the row's key are folded again on every row, so a lookup costs one
// fold of the key per row until a match is found.
std::string LocalizedText(uint8_t language, const std::string& key) {
  for (const TextRow& row : kTexts) {
    // Matching ignores CP1252 case: LocalizedText(1, "ok") finds the "OK" row and returns "OK",
    // and LocalizedText(0, "beenden") returns "Beenden".
    if (Cp1252Upper(key) != Cp1252Upper(row.key)) continue;
    switch (language) {
      // A null German wording returns the caller's own key, not the row's key, so the caller's
      // casing survives: LocalizedText(0, "hinweis") gives "hinweis".
      case 0: return row.german ? row.german : key;
      case 1: return row.english;
      // A language other than 0 or 1 gives "" only for keys that have a row; unknown keys still
      // fall through to the return below.
      default: return "";
    }
  }
  // Reached only when no row matched, for every language value.
  return key;
}
