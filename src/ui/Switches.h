// The switches on the package's command line, for unattended extraction.
//
//   /S           silent: no window, no box, the notice taken as answered Yes
//   /D=folder    the destination; runs to the end of the line (blanks need no
//                quotes; quotes are dropped, a folder name cannot hold one)
//   /P=password  the password; /PF=file: the first line of a UTF-8 file
//   /NORUN       the file marked to run after extraction is not started
//   /L=file      a UTF-8 log of the run
//   /?           the list of switches
//
// Names are case-insensitive and begin with / or -. Other arguments are
// collected in Unknown: a silent run refuses them, the window ignores them.
// Texts are UTF-8, as the command line was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Stream.h"

struct TSwitches {
  bool Silent = false;
  bool NoRun = false;
  bool Help = false;
  std::optional<std::string> Destination;
  std::optional<std::string> Password;
  std::optional<std::string> PasswordFile;
  std::optional<std::string> LogFile;
  // Arguments that are no switch, or a switch given twice ways (/P= with
  // /PF=) or with an empty value where one is needed: as written.
  std::vector<std::string> Unknown;
};

// `commandLine` is the whole line, the program's name first (quoted or not).
// Arguments are split at blanks outside double quotes; quotes are dropped.
TSwitches ParseSwitches(const std::string& commandLine);

// The first line of a password file: up to its CR LF or LF, after a UTF-8
// byte order mark.
std::string FirstLine(const std::string& text);

// A password file is one line; a larger file is not one.
constexpr int64_t kPasswordFileLimit = 64 * 1024;
// The password of a /PF= file read from `file` (at its start): the FirstLine
// of its bytes. Nothing when it holds more than kPasswordFileLimit bytes or
// cannot be read whole.
std::optional<std::string> PasswordFileLine(TStream& file);
