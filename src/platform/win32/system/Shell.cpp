/*
 * Hands a file to the shell to be opened with a verb, parameters and a working folder.
 */
#include "platform/Overrides.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/system/WideText.h"

namespace platform {

namespace {

// Empty texts go to ShellExecuteW as null, so an empty verb means the file's default verb and an
// empty folder the current one.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

void SystemShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
                     const std::string& folder, int showCommand) {
  using win32::Wide;
  const std::wstring wideVerb = Wide(verb), wideFile = Wide(file), wideParameters = Wide(parameters),
                     wideFolder = Wide(folder);
  ShellExecuteW(nullptr, OrNull(wideVerb), wideFile.c_str(), OrNull(wideParameters), OrNull(wideFolder), showCommand);
}

}  // namespace platform
