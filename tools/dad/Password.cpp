/*
 * Produces the prepared password for a command. Text from -p arrives already in the archive's code
 * page. Text from the first line of a password file, or from a prompt, arrives as UTF-8 and goes
 * through TypedPassword before PreparePassword runs on it. Every failure sets the caller's error
 * string and yields nothing. Outside Windows, AskTerminal shares the open terminal and its saved
 * settings with signal handlers for as long as the prompt lasts.
 */
#include "dad/Password.h"

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>

#include "crypto/PasswordPreparation.h"
#include "dad/CommandLine.h"
#include "dad/ArchiveCodePage.h"

namespace dad {

// The checks run in this order, so the first that fails names the error: conversion into the code
// page, then emptiness, then PreparePassword. An empty result from PreparePassword on non-empty
// text is read as a malformed escape.
std::optional<std::string> TypedPassword(const std::string& utf8, std::string& error) {
  std::optional<std::string> typed = ToArchiveText(utf8);
  if (!typed) {
    error = "the password holds a character that the archive's code page (" + ArchiveCodePageName() + ") cannot store";
  } else if (typed->empty()) {
    error = "the password is empty";
  } else if (PreparePassword(*typed).empty()) {
    error = "the password holds a malformed $ escape (write $$ for a dollar sign, $hh for a byte)";
  } else {
    return typed;
  }
  return std::nullopt;
}

namespace {

std::optional<std::string> FirstLineOf(const std::string& path, std::string& error) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  std::string line;
  // An empty file makes getline fail with eof set, so it passes as an empty line and TypedPassword
  // refuses it later as empty. Only an unopened file or a read error counts as unreadable here.
  if (!file || (!std::getline(file, line) && !file.eof())) {
    error = "cannot read the password file " + path;
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> AskUser(Console& console, bool confirm, std::string& error) {
  const char* noTerminal = "no password given (-p or --password-file) and no terminal to ask on";
  // An unset askPassword callback means there is no terminal. The second ask needs no such test,
  // because the first one succeeded.
  std::optional<std::string> first = console.askPassword ? console.askPassword("Password: ") : std::nullopt;
  if (!first) {
    error = noTerminal;
    return std::nullopt;
  }
  if (confirm) {
    std::optional<std::string> second = console.askPassword("Password again: ");
    if (!second) {
      error = noTerminal;
      return std::nullopt;
    }
    if (*second != *first) {
      error = "the two passwords differ";
      return std::nullopt;
    }
  }
  return first;
}

}  // namespace

std::optional<std::string> ObtainPassword(const Invocation& invocation, Console& console, bool confirm,
                                          std::string& error) {
  std::optional<std::string> typed = invocation.password;
  // A -p value was already converted while parsing, so only a file or the prompt still needs
  // TypedPassword. The file is used in preference to the prompt.
  if (!typed) {
    std::optional<std::string> utf8 = invocation.passwordFile ? FirstLineOf(*invocation.passwordFile, error)
                                                              : AskUser(console, confirm, error);
    if (!utf8) return std::nullopt;
    typed = TypedPassword(*utf8, error);
    if (!typed) return std::nullopt;
  }
  return PreparePassword(*typed);
}

// dad.exe asks on the console: win32/Host.cpp.
#ifndef _WIN32

namespace {

// A Ctrl-C at the prompt must not leave the terminal without echo: the
// signals that end dad put the terminal back first, then end it as before.
int promptTerminal = -1;
termios promptSaved;
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restores the terminal, puts back the default action and raises the signal again, so the process
// ends just as it would have without this handler.
void RestoreAndEnd(int signal) {
  tcsetattr(promptTerminal, TCSAFLUSH, &promptSaved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchEndingSignals(bool on) {
  for (int signal : kEndingSignals) std::signal(signal, on ? RestoreAndEnd : SIG_DFL);
}

}  // namespace

std::optional<std::string> AskTerminal(const std::string& prompt) {
  // Opens /dev/tty rather than standard input, so the prompt still works while input is
  // redirected.
  int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  termios saved;
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return std::nullopt;
  }
  termios silent = saved;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL keeps the newline echoed, so output after Enter starts on a fresh line.
  silent.c_lflag |= ECHONL;
  // The terminal and its settings are recorded, and the handlers installed, before echo goes off.
  // A signal at any later point therefore finds the settings to restore.
  promptTerminal = tty;
  promptSaved = saved;
  CatchEndingSignals(true);
  tcsetattr(tty, TCSAFLUSH, &silent);
  ssize_t ignored = write(tty, prompt.data(), prompt.size());
  (void)ignored;
  std::string line;
  char c;
  bool ended = false;
  while (read(tty, &c, 1) == 1) {
    if (c == '\n') {
      ended = true;
      break;
    }
    line += c;
  }
  tcsetattr(tty, TCSAFLUSH, &saved);
  CatchEndingSignals(false);
  close(tty);
  // End of input with nothing typed counts as no answer. Text cut short by end of input is still
  // returned.
  if (!ended && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

#endif

}  // namespace dad
