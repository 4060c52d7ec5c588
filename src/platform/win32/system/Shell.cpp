#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

namespace {

std::function<void(const ShellCall&)>& Handler() {
  static std::function<void(const ShellCall&)> handler;
  return handler;
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

void OverrideShellOpen(std::function<void(const ShellCall&)> handler) { Handler() = std::move(handler); }

void ShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int showCommand) {
  if (Handler()) {
    Handler()({verb, file, parameters, folder, showCommand});
    return;
  }
  ShellExecuteA(nullptr, OrNull(verb), file.c_str(), OrNull(parameters), OrNull(folder), showCommand);
}

}  // namespace platform
