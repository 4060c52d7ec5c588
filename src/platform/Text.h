// Texts as the system compares and converts them.
//
// Inside the program every text handed to the system is UTF-8: host paths,
// control texts, box texts. Texts stored in an archive (names, the link, the
// caption, the notice) are single-byte strings in a Windows code page and are
// converted on their way out through ArchiveTextToUtf8.
#pragma once

#include <string>

namespace platform {

// Two archive texts (in the archive's code page, see below) are one name to
// the system: CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE) ==
// CSTR_EQUAL on Windows; elsewhere a CP1252 case fold. Texts of different
// length never match.
bool TextEqualIgnoreCase(const std::string& a, const std::string& b);

// The code page of archive texts: the system's ANSI code page on Windows (how
// the ANSI program read them, so every archive gives the names it gave then),
// CP1252 elsewhere, unless a program sets its own.
std::string ArchiveTextToUtf8(const std::string& text);
// A typed text (the password) into the archive's code page, as an ANSI edit
// box gave it: on Windows a character the code page cannot hold becomes the
// system's best-fit character or '?'; elsewhere '?'.
std::string Utf8ToArchiveText(const std::string& utf8);

struct ArchiveCodePage {
  std::string (*toUtf8)(const std::string& text) = nullptr;
  std::string (*fromUtf8)(const std::string& utf8) = nullptr;
};
// Sets the code page of archive texts for every later conversion (dad's
// --code-page); an empty one gives back the system's.
void OverrideArchiveCodePage(const ArchiveCodePage& codePage);

}  // namespace platform
