// The password as a user would type it into the window: "$" escapes included,
// in CP1252. It arrives as UTF-8 from -p, from the first line of
// --password-file (platform/FirstLine.h, as the stub's /PF= reads it), or from
// the terminal without echo.
#pragma once

#include <optional>
#include <string>

#include "dad/host/Console.h"

namespace dad {

// The typed text in `codePage`, when it converts, is not empty and its
// escapes are well formed; else nothing, with `error` set.
std::optional<std::string> TypedPassword(const std::string& utf8, int codePage, std::string& error);

// The prepared password: the typed one of -p, else the first line of
// --password-file, else asked on the terminal (twice when `confirm`). Nothing, with `error` set, when the
// file cannot be read, the text is not a valid password, the two answers
// differ or there is no terminal to ask on: all usage errors.
std::optional<std::string> ObtainPassword(const std::optional<std::string>& typedPassword,
                                          const std::optional<std::string>& passwordFile, Console& console,
                                          bool confirm, std::string& error);

}  // namespace dad
