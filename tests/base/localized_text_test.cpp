/*
 * Table-driven test of LocalizedText(language, key): language 0 gives the German text and 1 the
 * English one, with keys matched whole and without regard to case. Keys with no stored text come
 * back unchanged in every language. A known key asked for in a language such as 2 or 7 yields an
 * empty string.
 */
#include "base/LocalizedText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  uint8_t language;
  const char* key;
  const char* expected;
};

// Umlauts are written as single-byte escapes. A few strings are split into adjacent literals so
// that the letter after an escape is not read as another hex digit.
const Case kCases[] = {
    {0, "DAD Fehler", "DAD Fehler"},
    {1, "DAD Fehler", "DAD-Error"},
    {1, "dad fehler", "DAD-Error"},
    {0, "dad fehler", "dad fehler"},  // the key comes back as the caller wrote it
    {0, "abbruch", "Abbruch"},        // a stored German text ignores the caller's case
    {1, "Abbruch", "Cancel"},
    {0, "Passwort:", "Passworteingabe"},
    {1, "Passwort:", "Password"},
    {0, "Passwort", "Passwort"},  // different length: no match
    {1, "Passwort", "Passwort"},
    {0, "Installation", "Installationsmodus"},
    {1, "Installation", "Setup mode"},
    {0, "Fehler beim Entschl\xFCsseln!",
     "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
     "bertragen worden"},
    {1, "Fehler beim Entschl\xFCsseln!", "An error occured during decryption!. May be DAD-File is corrupted"},
    {1, "Dekomprimiere ", "Decompressing "},
    {1, "Dekomprimiere", "Dekomprimiere"},
    {1, "ENTSCHL\xDCSSLE", "Decrypting"},  // umlauts fold too
    {0, "Keine g\xFCltige Roreriderizaz-Datei", "Keine g\xFCltige Roreriderizaz-Datei"},
    {1, "Keine g\xFCltige Roreriderizaz-Datei", "Not a valid DAD-File"},
    {1,
     "Pr\xFC"
     "fsummenfehler",
     "Checksum not valid"},
    {1, "Sie m\xFCssen ein Passwort eingeben!", "You must enter a password!"},
    {1, "Nicht alle Dateien konnten entpackt werden!", "Not all files could be extracted!"},
    {0, "Nicht alle Dateien konnten entpackt werden!", "Nicht alle Dateien konnten entpackt werden!"},
    {0, "Schl\xFCssel wird berechnet", "Schl\xFCssel wird berechnet"},
    {1, "Schl\xFCssel wird berechnet", "Deriving the key"},
    {2, "OK", ""},
    {7, "Beenden", ""},
    {0, "readme.txt", "readme.txt"},
    {1, "readme.txt", "readme.txt"},
    {7, "readme.txt", "readme.txt"},
    {1, "", ""},
};

TEST(LocalizedText, LooksUpByGermanKey) {
  for (const Case& c : kCases) {
    // int{} prints the uint8_t as a number rather than as a character.
    SCOPED_TRACE(testing::Message() << "language " << int{c.language} << ", key \"" << c.key << "\"");
    EXPECT_EQ(LocalizedText(c.language, c.key), c.expected);
  }
}

}  // namespace
