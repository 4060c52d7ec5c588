// Between the program's texts and the UTF-16 of the wide Windows API. Inside
// the program every text handed to Windows is UTF-8: host paths, control
// texts, box texts. Texts read from an archive are single-byte strings in the
// archive's code page and become UTF-8 through platform/Text.h first.
#pragma once

#include <string>

namespace platform::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

// A path for the file API: an absolute path of MAX_PATH characters or more
// goes in the \\?\ form (made full first, since that form takes every
// character as it is); every other path as it is.
std::wstring FilePath(const std::string& utf8);

}  // namespace platform::win32
