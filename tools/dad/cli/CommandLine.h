// The command line parsed into a plain record. Parsing never prints, never
// exits and sets nothing beside the record (not even the code page): it
// returns the record or the usage error, and RunDad applies and decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dad/pack/ColorOption.h"
#include "dad/pack/Themes.h"

namespace dad {

enum class Command { Help, Version, Pack, Info, List, Test, Extract };

struct PackOptions {
  std::string output;              // host path
  std::vector<std::string> paths;  // host paths, as given
  std::optional<std::string> stub;
  bool setup = false;
  bool generatePassword = false;       // a random password, shown once
  std::optional<std::string> runName;  // in the archive's code page, as stored relative (/ or \)
  std::optional<std::string> messageFile;
  bool store = false;
  std::optional<int> level;  // 1-9; none: the default
  std::optional<std::string> logoFile, infoFile;
  std::string linkUrl, linkCaption, notice;  // in the archive's code page; empty: not stored
  std::optional<uint8_t> language;           // 0 German, 1 English
  const Theme* theme = nullptr;              // none: the default theme
  bool noLogo = false;                       // no logo given: none rather than the theme's
  std::vector<ColorSetting> colors;          // over the theme, in the order given; the last wins
  bool hardened = false;                     // the hardened form (docs/format.md)
  std::optional<int> kdfMemoryMiB;           // 1..512; none: kDefaultKdfMemoryMiB
  std::optional<int> kdfPasses;              // 1..64; none: kDefaultKdfPasses
};

struct Invocation {
  Command command = Command::Help;
  bool help = false;  // "dad COMMAND --help"
  std::string archive;
  std::optional<std::string> password;      // the typed text in the archive's code page, escapes valid
  std::optional<std::string> passwordFile;  // host path
  bool json = false;
  bool quiet = false;
  std::optional<std::string> directory;  // extract -d
  std::optional<int> jobs;               // test, extract -j: workers; 1: the extractor's walk alone
  int codePage = 1252;                   // --code-page: of the archive's names and texts; RunDad applies it
  PackOptions pack;
};

struct ParseResult {
  std::optional<Invocation> invocation;  // none: a usage error
  std::string error;
  // The command whose usage goes with the error; none: the general usage.
  std::optional<Command> usageOf;
  // An understood option whose value is refused (a password the code page
  // cannot hold, a level out of range): the error alone says what to mend,
  // so no usage goes with it.
  bool valueRefused = false;
};

constexpr int kDefaultLevel = 6;
constexpr int kDefaultKdfMemoryMiB = 64;
constexpr int kDefaultKdfPasses = 3;
// The bounds the extractor accepts (crypto/Argon2id.h), in whole MiB.
constexpr int kMaxKdfMemoryMiB = 512;
constexpr int kMaxKdfPasses = 64;

// `args` without the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// "pack", "info", ...; "" for Help and Version.
const char* CommandName(Command command);

// The options `command` takes, from the parser's one table, each by its
// names ("-j", "--jobs"). The usage text, the bash completion and dad(1)
// name these and no others.
std::vector<std::vector<std::string>> OptionsOf(Command command);

}  // namespace dad
