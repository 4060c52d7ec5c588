#include "platform/Process.h"

#include "platform/Cp1252.h"

namespace platform {

namespace {

std::string& CommandLineText() {
  static std::string text;
  return text;
}

std::function<void(const std::string&)>& ConsoleHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::function<bool()>& SessionHandler() {
  static std::function<bool()> handler;
  return handler;
}

}  // namespace

std::string CommandLine() { return CommandLineText(); }
void OverrideCommandLine(const std::string& utf8) { CommandLineText() = utf8; }

std::string AnsiFromUtf8(const std::string& utf8) { return Utf8ToCp1252(utf8).value_or(""); }
std::string Utf8FromAnsi(const std::string& ansi) { return Cp1252ToUtf8(ansi); }

void WriteConsoleLine(const std::string& utf8) {
  if (ConsoleHandler()) ConsoleHandler()(utf8);
}

void OverrideConsoleOutput(std::function<void(const std::string&)> handler) { ConsoleHandler() = std::move(handler); }

void WatchSessionEnd() {}
bool SessionEnding() { return SessionHandler() && SessionHandler()(); }
void OverrideSessionEnding(std::function<bool()> handler) { SessionHandler() = std::move(handler); }

}  // namespace platform
