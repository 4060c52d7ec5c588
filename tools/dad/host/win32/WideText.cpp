/*
 * Turns a Windows error code into the system's own message in UTF-8, trimmed of its trailing line
 * end, spaces and full stop; a code with no message becomes "error N".
 */
#include "dad/host/win32/WideText.h"

#include <windows.h>

namespace dad::win32 {

std::string SystemMessage(unsigned long error) {
  wchar_t* text = nullptr;
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return Utf8(message);
}

}  // namespace dad::win32
