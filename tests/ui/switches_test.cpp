// The switches of the package's command line: what each line gives.
#include <gtest/gtest.h>

#include "ui/Switches.h"

namespace {

using Strings = std::vector<std::string>;

struct Case {
  const char* line;
  bool silent, noRun, help;
  const char* destination;  // null: none given
  const char* password;
  const char* passwordFile;
  const char* logFile;
  Strings unknown;
};

std::string Show(const std::optional<std::string>& value) { return value ? "[" + *value + "]" : "none"; }
std::string Show(const char* value) { return value ? std::string("[") + value + "]" : "none"; }

TEST(Switches, Lines) {
  // clang-format off
  const Case cases[] = {
      {"ombrix.exe", false, false, false, nullptr, nullptr, nullptr, nullptr, {}},
      {"\"C:\\Program Files\\x\\ombrix.exe\"", false, false, false, nullptr, nullptr, nullptr, nullptr, {}},
      // The program's name may hold blanks inside quotes, and a switch-like text.
      {"\"C:\\a /S b\\ombrix.exe\" /s", true, false, false, nullptr, nullptr, nullptr, nullptr, {}},
      {"ombrix.exe /S -norun /?", true, true, true, nullptr, nullptr, nullptr, nullptr, {}},
      {"ombrix.exe -S /NoRun", true, true, false, nullptr, nullptr, nullptr, nullptr, {}},
      // /D= takes the rest of the line, blanks and other switches included.
      {"ombrix.exe /S /D=C:\\My Files\\out /P=x  ", true, false, false, "C:\\My Files\\out /P=x", nullptr, nullptr,
       nullptr, {}},
      {"ombrix.exe /S /d=\"C:\\My Files\\\"", true, false, false, "C:\\My Files\\", nullptr, nullptr, nullptr, {}},
      {"ombrix.exe /S \"/D=C:\\a b\"", true, false, false, "C:\\a b", nullptr, nullptr, nullptr, {}},
      // Quoted, it ends with its closing quote: switches may follow.
      {"ombrix.exe \"/D=C:\\a b\" /S /L=x", true, false, false, "C:\\a b", nullptr, nullptr, "x", {}},
      {"ombrix.exe /D=\"C:\\a b\" /S /L=x", true, false, false, "C:\\a b", nullptr, nullptr, "x", {}},
      {"ombrix.exe /D=C:\\a \"b c\" /S", false, false, false, "C:\\a b c /S", nullptr, nullptr, nullptr, {}},
      {"ombrix.exe /S /D=", true, false, false, nullptr, nullptr, nullptr, nullptr, {"/D="}},
      {"ombrix.exe \"/D=\" /S", true, false, false, nullptr, nullptr, nullptr, nullptr, {"\"/D=\""}},
      // Passwords: quotes group blanks; an = in the value stays.
      {"ombrix.exe /S /P=\"two words\" /L=C:\\log.txt", true, false, false, nullptr, "two words", nullptr,
       "C:\\log.txt", {}},
      {"ombrix.exe /p=a=b\\n", false, false, false, nullptr, "a=b\\n", nullptr, nullptr, {}},
      {"ombrix.exe /P=", false, false, false, nullptr, "", nullptr, nullptr, {}},
      {"ombrix.exe /PF=\"C:\\pw file.txt\"", false, false, false, nullptr, nullptr, "C:\\pw file.txt", nullptr, {}},
      {"ombrix.exe /S /P=a /PF=b", true, false, false, nullptr, "a", "b", nullptr, {"/PF=b"}},
      // Unknown arguments, switches given a value they do not take, or none
      // where they need one.
      {"ombrix.exe /S /X /S=1 plain /PF= /L -", true, false, false, nullptr, nullptr, nullptr, nullptr,
       {"/X", "/S=1", "plain", "/PF=", "/L", "-"}},
      {"ombrix.exe /SILENT /NORUNX", false, false, false, nullptr, nullptr, nullptr, nullptr, {"/SILENT", "/NORUNX"}},
      {"ombrix.exe\t/S\t", true, false, false, nullptr, nullptr, nullptr, nullptr, {}},
      {"", false, false, false, nullptr, nullptr, nullptr, nullptr, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TSwitches s = ParseSwitches(c.line);
    EXPECT_EQ(s.Silent, c.silent);
    EXPECT_EQ(s.NoRun, c.noRun);
    EXPECT_EQ(s.Help, c.help);
    EXPECT_EQ(Show(s.Destination), Show(c.destination));
    EXPECT_EQ(Show(s.Password), Show(c.password));
    EXPECT_EQ(Show(s.PasswordFile), Show(c.passwordFile));
    EXPECT_EQ(Show(s.LogFile), Show(c.logFile));
    EXPECT_EQ(s.Unknown, c.unknown);
  }
}

}  // namespace
