// Between the program's texts and the UTF-16 of the wide Windows API. Inside
// the program every text handed to Windows is UTF-8: host paths, control
// texts, box texts. Texts read from an archive are single-byte strings in the
// archive's code page and become UTF-8 through platform/Text.h first.
#pragma once

#include <string>

namespace platform::win32 {

// Between a code page's bytes and UTF-16: CP_UTF8 for the program's own
// texts, the system's ANSI code page for an archive's and a typed password's.
std::wstring Wide(const std::string& text, unsigned codePage);
std::string Narrow(const std::wstring& wide, unsigned codePage);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

// A path for the file API: an absolute path of MAX_PATH characters or more
// goes in the \\?\ form (made full first, since that form takes every
// character as it is); every other path as it is.
std::wstring FilePath(const std::string& utf8);

}  // namespace platform::win32
