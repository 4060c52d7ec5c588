// The shell service: opening a file the way the file explorer would. A system
// service beside the file services, so that code without a window may use it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Show states of ShellOpen.
constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
constexpr int kShow = 5;        // SW_SHOW

struct ShellCall {
  std::string verb, file, parameters, folder;
  int showCommand;
};

// ShellExecuteW with no owner window; the result is not reported. Headless,
// the call goes nowhere unless a handler takes it.
void ShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int showCommand);
// Hands every later ShellOpen to `handler` instead of the system (nothing is
// opened then); an empty handler gives them back. For the headless window
// layer, which records them, and for tests.
void OverrideShellOpen(std::function<void(const ShellCall&)> handler);

}  // namespace platform
