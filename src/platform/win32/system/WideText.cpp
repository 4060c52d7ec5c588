#include "platform/win32/system/WideText.h"

#include <windows.h>

namespace platform::win32 {

std::wstring Wide(const std::string& text, unsigned codePage) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  // A failed conversion reports length 0, so the result is then empty.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
  return wide;
}

std::string Narrow(const std::wstring& wide, unsigned codePage) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
  return text;
}

std::wstring Wide(const std::string& utf8) { return Wide(utf8, CP_UTF8); }

std::string Utf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }

std::string Utf8(const wchar_t* wide) { return Utf8(std::wstring(wide)); }

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring FilePath(const std::string& utf8) {
  std::wstring path = Wide(utf8);
  // Below the limit of CreateDirectory (MAX_PATH less room for an 8.3 name)
  // every call takes the path as it is.
  if (path.size() < MAX_PATH - 12) return path;
  // Only absolute forms qualify: "C:\..." with a drive, or "\\server\..." that is not already
  // "\\?\" or "\\.\"; a long relative path stays as it is.
  const bool drive = path.size() >= 3 && path[1] == L':' && IsSlash(path[2]);
  const bool unc = IsSlash(path[0]) && IsSlash(path[1]) && path[2] != L'?' && path[2] != L'.';
  if (!drive && !unc) return path;
  // The size query counts the terminating null, so a full write returns less than length; anything
  // else keeps the original path.
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, &full[0], nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  // MAX_PATH less 12 is 248, so a path of 248 characters or more gets here; "\\server\share\x"
  // becomes "\\?\UNC\server\share\x".
  return unc ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

}  // namespace platform::win32
