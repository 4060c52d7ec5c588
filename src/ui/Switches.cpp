#include "ui/Switches.h"

#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string WithoutQuotes(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '"') plain += c;
  return plain;
}

std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The end of the argument that starts at `start`: the first blank outside
// double quotes.
size_t ArgumentEnd(const std::string& line, size_t start) {
  bool quoted = false;
  size_t i = start;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i)
    if (line[i] == '"') quoted = !quoted;
  return i;
}

size_t SkipBlanks(const std::string& line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

std::string TrimmedEnd(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// The end of the /D= argument that starts at `start` and, split as any other,
// ends at `end`. Unquoted it takes the rest of the line, blanks and all, so
// that a folder with blanks needs no quotes. Quoted, whether in whole
// ("/D=C:\a b") or its folder (/D="C:\a b"), the quotes say where it ends,
// and switches may follow it.
size_t DestinationEnd(const std::string& line, size_t start, size_t end) {
  return line.find('"', start) < end ? end : line.size();
}

// Sets the switch `name` (upper case, without its / or -) to `value`; false
// when there is no such switch or it wants a value it did not get.
bool TakeSwitch(TSwitches& switches, const std::string& name, const std::optional<std::string>& value) {
  const bool flag = !value.has_value();
  if (name == "S" && flag) return switches.Silent = true;
  if (name == "NORUN" && flag) return switches.NoRun = true;
  if (name == "?" && flag) return switches.Help = true;
  if (name == "P" && value) return switches.Password = value, true;
  if (name == "PF" && value && !value->empty()) return switches.PasswordFile = value, true;
  if (name == "L" && value && !value->empty()) return switches.LogFile = value, true;
  return false;
}

}  // namespace

TSwitches ParseSwitches(const std::string& line) {
  TSwitches switches;
  size_t i = SkipBlanks(line, ArgumentEnd(line, SkipBlanks(line, 0)));
  while (i < line.size()) {
    const size_t end = ArgumentEnd(line, i);
    const std::string argument = WithoutQuotes(line.substr(i, end - i));
    const bool isSwitch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
    const size_t equals = argument.find('=');
    const std::string name =
        Upper(argument.substr(isSwitch ? 1 : 0, equals == std::string::npos ? equals : equals - 1));
    if (isSwitch && name == "D" && equals != std::string::npos) {
      const size_t stop = DestinationEnd(line, i, end);
      const std::string written = TrimmedEnd(line.substr(i, stop - i));
      const std::string folder = TrimmedEnd(WithoutQuotes(written.substr(written.find('=') + 1)));
      if (folder.empty())
        switches.Unknown.push_back(written);
      else
        switches.Destination = folder;
      i = SkipBlanks(line, stop);
      continue;
    }
    std::optional<std::string> value;
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    if (!isSwitch || !TakeSwitch(switches, name, value)) switches.Unknown.push_back(argument);
    i = SkipBlanks(line, end);
  }
  if (switches.Password && switches.PasswordFile) switches.Unknown.push_back("/PF=" + *switches.PasswordFile);
  return switches;
}
