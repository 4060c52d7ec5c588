// The single-byte Windows code pages 1250 to 1258, for the names and texts of
// an archive made for a Windows of another language (dad's --code-page). From
// tables of our own (CodePageTables.cpp), so that dad and dad.exe convert
// alike on every system. The stub needs none of this: it converts with the
// system's own ANSI code page.
#pragma once

#include <optional>
#include <string>

namespace platform {

bool IsSupportedCodePage(int codePage);
// Every byte converts; an unassigned byte becomes the control character of its
// own value, as Windows makes it.
std::string CodePageToUtf8(int codePage, const std::string& text);
// Empty when the text is not well-formed UTF-8 or holds a character the code
// page cannot store.
std::optional<std::string> Utf8ToCodePage(int codePage, const std::string& utf8);
// The same, but such a character becomes '?' and a byte outside well-formed
// UTF-8 stays as it is.
std::string Utf8ToCodePageReplacing(int codePage, const std::string& utf8);

}  // namespace platform
