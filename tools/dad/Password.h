// The password as a user would type it into the window: "$" escapes included,
// in CP1252. It arrives as UTF-8 from -p, from the first line of
// --password-file, or from the terminal without echo.
#pragma once

#include <optional>
#include <string>

#include "dad/Dad.h"

namespace dad {

struct Invocation;

// The typed text in CP1252, when it converts, is not empty and its escapes
// are well formed; else nothing, with `error` set.
std::optional<std::string> TypedPassword(const std::string& utf8, std::string& error);

// The prepared password for the invocation: from -p, --password-file or the
// terminal (asked twice when `confirm`). Nothing, with `error` set, when the
// file cannot be read, the text is not a valid password, the two answers
// differ or there is no terminal to ask on: all usage errors.
std::optional<std::string> ObtainPassword(const Invocation& invocation, Console& console, bool confirm,
                                          std::string& error);

// Reads a line from /dev/tty with echo off; nothing when there is no terminal.
std::optional<std::string> AskTerminal(const std::string& prompt);

}  // namespace dad
