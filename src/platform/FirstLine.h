// The first line of a UTF-8 text file: how a password file is read, by the
// stub's /PF= and by dad's --password-file alike, so that one file gives both
// the same password.
#pragma once

#include <optional>
#include <string>

namespace platform {

// A first line longer than this is no password line: the file is refused
// rather than read on without end.
constexpr size_t kFirstLineLimit = 64 * 1024;

// The first line of the file at `path` (a path as platform/Files.h takes it):
// its text up to the first LF (all of it when it has none), after a UTF-8 byte
// order mark, without a CR at its end (CR LF ends a line as LF does); a CR
// elsewhere is part of the line. Only as much is read as that line needs, so
// the rest of the file may be of any length. Nothing when the file cannot be
// opened or read, or when its first line runs past kFirstLineLimit bytes.
std::optional<std::string> ReadFirstLine(const std::string& path);
// The same first line of a file's text held in memory (all of it, or as much
// as ends its first line).
std::optional<std::string> FirstLineOf(const std::string& text);

}  // namespace platform
