/*
 * Answers each replaceable system service with a single check. If a test has set an override, that
 * override is used; otherwise the matching System* backend function is called. The string
 * overrides are file-scope statics in which an empty value means none is set, so setting ""
 * restores the system value. The handler overrides are function-local statics, and an empty
 * std::function falls through to the system.
 */
#include "platform/Overrides.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace platform {

namespace {

// A null pointer selects the system clock, so OverrideClock(nullptr) restores it.
uint32_t (*clockOverride)() = nullptr;
std::string programOverride;
std::string tempOverride;
std::string commandLineOverride;
ArchiveCodePage codePageOverride;

// Built on first call, so the handler exists whenever an override or a query first reaches it.
std::function<void(const std::string&)>& ConsoleHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::function<bool()>& SessionHandler() {
  static std::function<bool()> handler;
  return handler;
}

std::function<void(const ShellCall&)>& ShellHandler() {
  static std::function<void(const ShellCall&)> handler;
  return handler;
}

}  // namespace

uint32_t Milliseconds() { return clockOverride != nullptr ? clockOverride() : SystemMilliseconds(); }

void OverrideClock(uint32_t (*clock)()) { clockOverride = clock; }

void ShellOpen(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int showCommand) {
  // Once a handler is set, nothing reaches the system shell; setting an empty handler gives the
  // calls back.
  if (ShellHandler()) {
    ShellHandler()({verb, file, parameters, folder, showCommand});
    return;
  }
  SystemShellOpen(verb, file, parameters, folder, showCommand);
}

void OverrideShellOpen(std::function<void(const ShellCall&)> handler) { ShellHandler() = std::move(handler); }

// An empty override counts as unset, so an empty program path cannot be forced.
std::string ProgramFilePath() { return programOverride.empty() ? SystemProgramFilePath() : programOverride; }

void OverrideProgramFilePath(const std::string& path) { programOverride = path; }

std::string TempFolder() { return tempOverride.empty() ? SystemTempFolder() : tempOverride; }

void OverrideTempFolder(const std::string& path) { tempOverride = path; }

std::string CommandLine() { return commandLineOverride.empty() ? SystemCommandLine() : commandLineOverride; }

void OverrideCommandLine(const std::string& utf8) { commandLineOverride = utf8; }

void WriteConsoleLine(const std::string& utf8) {
  if (ConsoleHandler()) {
    ConsoleHandler()(utf8);
    return;
  }
  SystemWriteConsoleLine(utf8);
}

void OverrideConsoleOutput(std::function<void(const std::string&)> handler) { ConsoleHandler() = std::move(handler); }

bool SessionEnding() { return SessionHandler() ? SessionHandler()() : SystemSessionEnding(); }

void OverrideSessionEnding(std::function<bool()> handler) { SessionHandler() = std::move(handler); }

std::string ArchiveTextToUtf8(const std::string& text) {
  // Each direction is checked on its own, so a code page with only toUtf8 set still uses the
  // system for fromUtf8.
  return codePageOverride.toUtf8 != nullptr ? codePageOverride.toUtf8(text) : SystemArchiveTextToUtf8(text);
}

std::string Utf8ToArchiveText(const std::string& utf8) {
  return codePageOverride.fromUtf8 != nullptr ? codePageOverride.fromUtf8(utf8) : SystemUtf8ToArchiveText(utf8);
}

void OverrideArchiveCodePage(const ArchiveCodePage& codePage) { codePageOverride = codePage; }

}  // namespace platform
