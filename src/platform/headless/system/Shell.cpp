#include "platform/Shell.h"

namespace platform {

namespace {

std::function<void(const ShellCall&)>& Handler() {
  static std::function<void(const ShellCall&)> handler;
  return handler;
}

}  // namespace

void OverrideShellOpen(std::function<void(const ShellCall&)> handler) { Handler() = std::move(handler); }

void ShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int showCommand) {
  if (Handler()) Handler()({verb, file, parameters, folder, showCommand});
}

}  // namespace platform
