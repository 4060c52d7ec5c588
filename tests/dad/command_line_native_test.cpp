/*
 * Checks dad's command-line parser, its usage texts, and its reading and formatting of colour
 * values. Most tests call ParseCommandLine directly and then look either at the Invocation it
 * returns or, on failure, at a substring of its error text. The version test instead runs the
 * whole program in-process through the shared test support and compares its output streams.
 */
#include <gtest/gtest.h>

#include "dad/cli/CommandLine.h"
#include "dad/cli/Usage.h"
#include "DadTestSupport.h"

namespace dad {
namespace {

// Takes the arguments by value so that tests can pass brace lists straight in.
ParseResult Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CommandLine, PackTakesEveryOptionInAnyOrder) {
  // Options and paths are mixed. -p has its value attached and --level=9 uses the equals form,
  // while a flag such as --setup sits between value options. The "--" ends the options, so the -c
  // after it is read as the third path.
  ParseResult result = Parse({"pack",
                              "a",
                              "--level=9",
                              "-o",
                              "out.exe",
                              "-psecret",
                              "--stub",
                              "s.exe",
                              "--setup",
                              "--run",
                              "dir/x.exe",
                              "--message",
                              "m.txt",
                              "--logo",
                              "l.bmp",
                              "--info",
                              "i.rtf",
                              "--link-url",
                              "http://x",
                              "--link-caption",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e",
                              "--notice",
                              "N",
                              "--language",
                              "en",
                              "--theme",
                              "Dark",
                              "--color",
                              "okbackcolor=#102030",
                              "--color",
                              "LinkTextColor=sys:15",
                              "-q",
                              "b",
                              "--",
                              "-c"});
  ASSERT_TRUE(result.invocation) << result.error;
  const Invocation& invocation = *result.invocation;
  const PackOptions& pack = invocation.pack;
  EXPECT_EQ(invocation.command, Command::Pack);
  EXPECT_EQ(pack.output, "out.exe");
  EXPECT_EQ(pack.paths, (std::vector<std::string>{"a", "b", "-c"}));
  EXPECT_EQ(invocation.password, "secret");
  EXPECT_EQ(pack.stub, "s.exe");
  EXPECT_TRUE(pack.setup);
  EXPECT_EQ(pack.runName, "dir/x.exe");
  EXPECT_EQ(pack.messageFile, "m.txt");
  EXPECT_EQ(pack.level, 9);
  // The caption was given as UTF-8, with two bytes per special letter, and comes back with one
  // byte each.
  EXPECT_EQ(pack.linkCaption,
            "Gr\xFC\xDF"
            "e");  // stored as CP1252
  EXPECT_EQ(pack.language, 1);
  // Theme and colour field names match whatever their case: "Dark" finds the theme named "dark",
  // and "okbackcolor" sets OkBackColor.
  EXPECT_EQ(pack.theme, FindTheme("dark"));
  ASSERT_EQ(pack.colors.size(), 2u);
  EXPECT_EQ(pack.colors[0].member, &AppearanceRecord::OkBackColor);
  EXPECT_EQ(pack.colors[0].value, 0x302010u);  // red in the low byte
  // A sys: value is the index with the top bit set, so sys:15 reads as 0x8000000F.
  EXPECT_EQ(pack.colors[1].value, 0x8000000Fu);
  EXPECT_TRUE(invocation.quiet);
}

TEST(CommandLine, ReadersTakeTheirOptions) {
  // Reader commands take -d, -q, --password-file and -j; the job count is read from both -j 3 and
  // --jobs=1.
  ParseResult extract = Parse({"extract", "a.exe", "-d", "out", "-q", "--password-file", "pw", "-j", "3"});
  ASSERT_TRUE(extract.invocation) << extract.error;
  EXPECT_EQ(extract.invocation->archive, "a.exe");
  EXPECT_EQ(extract.invocation->directory, "out");
  EXPECT_EQ(extract.invocation->passwordFile, "pw");
  EXPECT_EQ(extract.invocation->jobs, 3);
  EXPECT_EQ(Parse({"test", "a.exe", "--jobs=1"}).invocation->jobs, 1);

  // --json may come before the archive, and --password= gives the value in the equals form.
  ParseResult list = Parse({"list", "--json", "a.exe", "--password=p$$1$3a"});
  ASSERT_TRUE(list.invocation) << list.error;
  EXPECT_TRUE(list.invocation->json);
  // Kept as typed: the escapes are prepared where the password is used.
  EXPECT_EQ(list.invocation->password, "p$$1$3a");
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(Parse({"--help"}).invocation->command, Command::Help);
  EXPECT_EQ(Parse({"--version"}).invocation->command, Command::Version);
  // --help after a command keeps that command and sets the help flag instead of turning into the
  // Help command.
  ParseResult help = Parse({"extract", "-q", "--help"});
  ASSERT_TRUE(help.invocation);
  EXPECT_EQ(help.invocation->command, Command::Extract);
  EXPECT_TRUE(help.invocation->help);
}

// OMBRIX_EXPECTED_VERSION is project()'s number handed to this suite by CMake
// directly, so a stale or hand-written version in dad fails here.
TEST(CommandLine, VersionIsTheProjectVersion) {
  dadtest::DadResult version = dadtest::RunDad({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out, "dad " OMBRIX_EXPECTED_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// Each case must fail with no invocation and an error that contains its substring. Values are
// checked whole: "6x" is no level and sys:256 is out of range. A password is checked for its
// escapes, for emptiness and for CP1252 at parse time, even though it is stored as typed.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  };
  // clang-format off
  const Case cases[] = {
      {{}, "no command"},
      {{"unpack", "a"}, "unknown command"},
      {{"--version", "x"}, "no other arguments"},
      {{"pack", "-p", "x", "a"}, "-o OUT"},
      {{"pack", "-o", "o", "-p", "x"}, "PATH"},
      {{"pack", "-o"}, "-o needs a value"},
      {{"pack", "-o", "o", "-p", "x", "--store", "--level", "3", "a"}, "exclude"},
      {{"pack", "-o", "o", "-p", "x", "--level", "0", "a"}, "1 to 9"},
      {{"pack", "-o", "o", "-p", "x", "--level", "6x", "a"}, "1 to 9"},
      {{"pack", "-o", "o", "-p", "x", "--language", "fr", "a"}, "de or en"},
      {{"pack", "-o", "o", "-p", "x", "--color", "Nope=#000000", "a"}, "unknown colour field"},
      {{"pack", "-o", "o", "-p", "x", "--color", "OkBackColor=#12345", "a"}, "bad colour"},
      {{"pack", "-o", "o", "-p", "x", "--color", "OkBackColor=red", "a"}, "bad colour"},
      {{"pack", "-o", "o", "-p", "x", "--color", "OkBackColor=sys:256", "a"}, "bad colour"},
      {{"pack", "-o", "o", "-p", "x", "--color", "OkBackColor", "a"}, "bad colour"},
      {{"pack", "-o", "o", "-p", "x", "--notice", "\xE4\xB8\xAD", "a"}, "CP1252"},
      {{"pack", "-o", "o", "-p", "x", "--setup=yes", "a"}, "takes no value"},
      {{"list", "a", "-p", "$"}, "malformed $ escape"},
      {{"list", "a", "-p", "ab$4"}, "malformed $ escape"},
      {{"list", "a", "-p", "$$$"}, "malformed $ escape"},
      {{"list", "a", "-p", ""}, "empty"},
      {{"list", "a", "-p", "\xE4\xB8\xAD"}, "CP1252"},
      {{"list", "a", "-p", "x", "--password-file", "f"}, "exclude"},
      {{"info", "a", "-p", "x"}, "-p does not belong to info"},
      {{"extract", "a", "--json"}, "--json does not belong to extract"},
      {{"extract", "a", "-j", "0"}, "1 to 256"},
      {{"test", "a", "--jobs=many"}, "1 to 256"},
      {{"list", "a", "-j", "2"}, "-j does not belong to list"},
      {{"list", "a", "--bogus"}, "unknown option --bogus"},
      {{"test"}, "needs an ARCHIVE"},
      {{"test", "a", "b"}, "takes one ARCHIVE"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ParseResult result = ParseCommandLine(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_FALSE(result.invocation) << joined;
    EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << joined << "-> " << result.error;
  }
}

// Usage with no command gives the general text, and each synopsis line must appear in it verbatim,
// newline included.
TEST(CommandLine, UsageTellsTheContract) {
  std::string usage = Usage(std::nullopt);
  for (const char* line :
       {"dad pack    -o OUT -p PASSWORD|--generate-password [options] PATH...\n", "dad info    ARCHIVE [--json]\n",
        "dad list    ARCHIVE [-p PASSWORD] [--json]\n", "dad test    ARCHIVE [-p PASSWORD] [--json] [-j N]\n",
        "dad extract ARCHIVE [-p PASSWORD] [-d DIR] [-q] [-j N]\n",
        "dad --help | dad COMMAND --help | dad --version\n"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
  // Every colour field is named in pack's help.
  std::string pack = Usage(Command::Pack);
  for (const ColorField& field : ColorFields()) EXPECT_NE(pack.find(field.name), std::string::npos) << field.name;
}

TEST(ColorValues, ReadAndWrittenBothWays) {
  // #RRGGBB is read with its bytes reversed, so red lands in the low byte: "#00ff80" gives
  // 0x80FF00, and lower-case digits are accepted.
  EXPECT_EQ(ParseColorValue("#FF0000"), 0x0000FFu);
  EXPECT_EQ(ParseColorValue("#00ff80"), 0x80FF00u);
  EXPECT_EQ(ParseColorValue("sys:0"), 0x80000000u);
  EXPECT_EQ(ParseColorValue("sys:26"), 0x8000001Au);
  // Only exactly six hex digits after # or decimal digits after sys: are accepted. An empty index,
  // a sign, letters or a 0x prefix all fail.
  for (const char* bad : {"", "#", "#GG0000", "#1234567", "sys:", "sys:-1", "sys:1a", "0xFF0000"}) {
    EXPECT_FALSE(ParseColorValue(bad)) << bad;
  }
  // Formatting undoes the reading: 0x302010 comes back as "#102030".
  EXPECT_EQ(FormatColorValue(0x302010), "#102030");
  EXPECT_EQ(FormatColorValue(0xFF00001A), "sys:26");  // only the low byte names the colour
}

}  // namespace
}  // namespace dad
