/*
 * Turns a password into its prepared form. The text comes from -p, from the first line of a
 * password file, or from the terminal. ObtainPassword takes -p text as it stands. It reads any
 * other text as UTF-8 and passes it through TypedPassword, which converts it to the archive's code
 * page and checks it, before PreparePassword. All failures come back as nothing, with `error` set.
 */
#include "dad/cli/Password.h"

#include "crypto/PasswordPreparation.h"
#include "dad/cli/ArchiveCodePage.h"
#include "dad/host/HostFiles.h"
#include "platform/CodePages.h"
#include "platform/FirstLine.h"

namespace dad {

std::optional<std::string> TypedPassword(const std::string& utf8, int codePage, std::string& error) {
  std::optional<std::string> typed = platform::Utf8ToCodePage(codePage, utf8);
  // The checks run in order: conversion, then emptiness, then escapes. An empty result from
  // PreparePassword on non-empty text marks a malformed "$" escape.
  if (!typed) {
    error = "the password holds a character that the archive's code page (" + CodePageName(codePage) + ") cannot store";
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

// The one first-line reader, which the stub's /PF= reads the same file with;
// only its failure is worded here.
std::optional<std::string> PasswordFileLine(const std::string& path, std::string& error) {
  std::optional<std::string> line = platform::ReadFirstLine(SystemPath(path));
  if (!line) error = "cannot read the password file " + path;
  return line;
}

std::optional<std::string> AskUser(Console& console, bool confirm, std::string& error) {
  const char* noTerminal = "no password given (-p or --password-file) and no terminal to ask on";
  // A console without askPassword counts as having no terminal.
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
    // The two answers are compared as raw UTF-8, before any conversion.
    if (*second != *first) {
      error = "the two passwords differ";
      return std::nullopt;
    }
  }
  return first;
}

}  // namespace

std::optional<std::string> ObtainPassword(const std::optional<std::string>& typedPassword,
                                          const std::optional<std::string>& passwordFile, Console& console,
                                          bool confirm, std::string& error) {
  std::optional<std::string> typed = typedPassword;
  if (!typed) {
    // A password file wins over the terminal. The user is asked only when neither -p nor a file is
    // given.
    std::optional<std::string> utf8 =
        passwordFile ? PasswordFileLine(*passwordFile, error) : AskUser(console, confirm, error);
    if (!utf8) return std::nullopt;
    typed = TypedPassword(*utf8, ArchiveCodePage(), error);
    if (!typed) return std::nullopt;
  }
  return PreparePassword(*typed);
}

}  // namespace dad
