// The command line's switches and the /PF= password file on any bytes.
//
// Input: the command line up to the first zero byte (a command line holds
// none), then the password file's bytes, read from memory. Beside "no crash":
// - the program's own name, quoted or not, changes nothing;
// - no value holds a quote; /PF= and /L= hold a text, /D= one that ends in
//   no blank;
// - a line without unknown arguments, written out again from what was parsed,
//   parses to the same switches;
// - the password file gives the first line of its bytes: what the file
//   begins with (after a byte order mark) up to its first LF or CR LF, or
//   up to its end (a lone CR there dropped).
#include <algorithm>
#include <string>

#include "crypto/PasswordPreparation.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FirstLine.h"
#include "platform/Text.h"
#include "ui/Switches.h"

namespace {

bool operator==(const TSwitches& a, const TSwitches& b) {
  return a.Silent == b.Silent && a.NoRun == b.NoRun && a.Help == b.Help && a.Destination == b.Destination &&
         a.Password == b.Password && a.PasswordFile == b.PasswordFile && a.LogFile == b.LogFile &&
         a.Unknown == b.Unknown;
}

bool HasQuote(const std::optional<std::string>& value) { return value && value->find('"') != std::string::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CheckValues(const TSwitches& switches) {
  fuzz::Require(!HasQuote(switches.Destination) && !HasQuote(switches.Password) && !HasQuote(switches.PasswordFile) &&
                    !HasQuote(switches.LogFile),
                "no value holds a quote");
  fuzz::Require(!switches.PasswordFile || !switches.PasswordFile->empty(), "/PF= holds a name");
  fuzz::Require(!switches.LogFile || !switches.LogFile->empty(), "/L= holds a name");
  fuzz::Require(!switches.Destination || (!switches.Destination->empty() && !IsBlank(switches.Destination->back())),
                "/D= holds a folder that ends in no blank");
}

// The switches as a command line: every value quoted, /D= last and bare.
std::string Written(const TSwitches& switches) {
  std::string line = "ombrix.exe";
  if (switches.Silent) line += " /S";
  if (switches.NoRun) line += " /NORUN";
  if (switches.Help) line += " /?";
  if (switches.Password) line += " \"/P=" + *switches.Password + "\"";
  if (switches.PasswordFile) line += " \"/PF=" + *switches.PasswordFile + "\"";
  if (switches.LogFile) line += " \"/L=" + *switches.LogFile + "\"";
  if (switches.Destination) line += " /D=" + *switches.Destination;
  return line;
}

void CheckPasswordFile(const std::string& bytes) {
  const std::optional<std::string> line = platform::FirstLineOf(bytes);
  const size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const size_t end = bytes.find('\n', bom);
  const size_t firstLine = (end == std::string::npos ? bytes.size() : end) - bom;
  fuzz::Require(line.has_value() == (firstLine <= platform::kFirstLineLimit + 1 &&
                                     (firstLine <= platform::kFirstLineLimit || bytes[bom + firstLine - 1] == '\r')),
                "a first line is taken up to its limit");
  if (!line) return;
  fuzz::Require(line->find('\n') == std::string::npos && bytes.compare(bom, line->size(), *line) == 0,
                "the first line is what the file begins with, up to an LF");
  const std::string after = bytes.substr(bom + line->size());
  fuzz::Require(after.empty() || after[0] == '\n' || after == "\r" || after.compare(0, 2, "\r\n") == 0,
                "the first line ends at the first LF or CR LF, or at the end");
  PreparePassword(platform::Utf8ToArchiveText(*line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = std::find(data, data + size, 0);
  const std::string arguments(data, zero);
  const std::string passwordFile(zero == data + size ? zero : zero + 1, data + size);

  const TSwitches switches = ParseSwitches("ombrix.exe " + arguments);
  fuzz::Require(switches == ParseSwitches("\"C:\\Program Files\\Paket\\setup.exe\"\t" + arguments),
                "the program's name changes nothing");
  CheckValues(switches);
  if (switches.Unknown.empty()) {
    fuzz::Require(ParseSwitches(Written(switches)) == switches, "written out, the switches parse to themselves");
  }
  CheckPasswordFile(passwordFile);
  return 0;
}
