// The options of each command as the parser's table has them, against the
// usage text, the bash completion and dad(1): a name one of them gives that
// the table lacks, or an option of the table one of them leaves out, fails.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "dad/cli/CommandLine.h"
#include "dad/cli/Usage.h"
#include "DadTestSupport.h"

namespace dad {
namespace {

using Names = std::set<std::string>;
const Command kCommands[] = {Command::Pack, Command::Info, Command::List, Command::Test, Command::Extract};

// Every option name in `text`: a word that starts with - or --.
Names NamesIn(const std::string& text) {
  Names names;
  static const std::regex name(R"((?:^|[\s"',|\[])(--?[a-z][a-z-]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// The options a list of names covers, each by its first name in the table;
// a name the table lacks is named as it is, to fail the comparison.
Names Covered(Command command, const Names& names) {
  Names covered;
  for (const std::string& given : names) {
    std::string option = "unknown option " + given;
    for (const std::vector<std::string>& known : OptionsOf(command)) {
      for (const std::string& known_name : known) {
        if (known_name == given) option = known.front();
      }
    }
    covered.insert(option);
  }
  return covered;
}

Names FromTable(Command command) {
  Names names;
  for (const std::vector<std::string>& option : OptionsOf(command)) names.insert(option.front());
  return names;
}

// The usage's option column: the lines that start with an option, up to the
// gap before the words.
Names FromUsage(Command command) {
  Names names;
  std::istringstream lines(Usage(command));
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "  -") != 0) continue;
    for (const std::string& name : NamesIn(line.substr(0, line.find("  ", 2)))) names.insert(name);
  }
  return names;
}

// The completion's `options` for the command, $password spelt out.
Names FromCompletion(Command command) {
  std::string script = dadtest::ReadFile(std::string(OMBRIX_SOURCE_DIR) + "/packaging/bash-completion/dad");
  std::smatch password;
  EXPECT_TRUE(std::regex_search(script, password, std::regex(R"(local password="([^"]*)\")")));
  const size_t start = script.find("\n    " + std::string(CommandName(command)) + ")");
  EXPECT_NE(start, std::string::npos) << CommandName(command);
  std::string options = script.substr(start, script.find(";;", start) - start);
  for (size_t at; (at = options.find("$password")) != std::string::npos;) options.replace(at, 9, password[1].str());
  options = options.substr(options.find('"'));
  return NamesIn(options);
}

// The names after each .TP of the OPTIONS section, under the .SS headings
// that name the command ("Every command that reads entries, and pack" names
// all but info).
Names FromManual(Command command) {
  std::string page = dadtest::ReadFile(std::string(OMBRIX_SOURCE_DIR) + "/docs/dad.1");
  for (const char* escape : {"\\f(CW", "\\fR", "\\fP", "\\fB", "\\fI"}) {
    for (size_t at; (at = page.find(escape)) != std::string::npos;) page.replace(at, std::string(escape).size(), " ");
  }
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  std::istringstream lines(page.substr(page.find(".SH OPTIONS")));
  Names names;
  bool inOptions = false, takes = false, afterTp = false;
  const std::string name = CommandName(command);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, ".SH") == 0) {
      if (inOptions) break;
      inOptions = true;
    } else if (line.compare(0, 3, ".SS") == 0) {
      const std::string heading = line.substr(4);
      takes = heading.find("Every command that reads entries") != std::string::npos
                  ? command != Command::Info
                  : std::regex_search(heading, std::regex("(^|, )" + name + "(,|$)"));
    } else if (afterTp && takes) {
      for (const std::string& found : NamesIn(line)) names.insert(found);
    }
    afterTp = line == ".TP";
  }
  return names;
}

TEST(OptionLists, UsageCompletionAndManualNameTheTablesOptions) {
  for (Command command : kCommands) {
    SCOPED_TRACE(CommandName(command));
    const Names table = FromTable(command);
    EXPECT_EQ(Covered(command, FromUsage(command)), table) << "the usage text";
    EXPECT_EQ(Covered(command, FromCompletion(command)), table) << "the bash completion";
    EXPECT_EQ(Covered(command, FromManual(command)), table) << "dad(1)";
  }
}

// The completion offers both names of each option, as the table has them.
TEST(OptionLists, TheCompletionOffersEveryName) {
  for (Command command : kCommands) {
    Names all;
    for (const std::vector<std::string>& option : OptionsOf(command)) all.insert(option.begin(), option.end());
    EXPECT_EQ(FromCompletion(command), all) << CommandName(command);
  }
}

}  // namespace
}  // namespace dad
