// One password file, two readers: the stub's /PF= (run headless) and dad's
// --password-file must take the same password from it, or refuse it alike.
#include <gtest/gtest.h>

#include "dad/cli/Dad.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/FirstLine.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/TempFolder.h"
#include "support/WriterEntry.h"
#include "ui/Program.h"
#include "ui/Unattended.h"
#include "DadTestSupport.h"

namespace dad {
namespace {

using platform::headless::WindowsPath;

// The three results a case expects from both readers. Opens means both extract with the case's
// password. Empty means the file yields an empty password: the stub exits with kExitPassword and
// dad says the password is empty. Unreadable means the first line runs past kFirstLineLimit: the
// stub exits with kExitBadSwitches and dad cannot read the file.
enum class Outcome { Opens, Empty, Unreadable };

// name labels the case in the failure trace and also names its output folders, so it has to be
// usable inside a path.
struct FileCase {
  const char* name;
  std::string content;
  std::string password;  // the line both must take, when the outcome is Opens
  Outcome outcome;
};

// The headless stub started with /S /PF=: its exit status.
int RunStub(const std::string& package, const std::string& passwordFile, const std::string& destination) {
  // Reset before every run, because the stub runs once per case inside this one test process.
  platform::headless::Reset();
  platform::OverrideProgramFilePath(WindowsPath(package));
  // The stub finds its package through the program file path and its switches on the command line,
  // both in Windows form. The password file path is quoted because its name holds a blank.
  platform::OverrideCommandLine("\"" + WindowsPath(package) + "\" /S /PF=\"" + WindowsPath(passwordFile) +
                                "\" /D=" + WindowsPath(destination));
  const int status = ProgramEntry();
  // Cleared after the run, so the overrides do not reach whatever runs later in this process.
  platform::OverrideCommandLine("");
  platform::OverrideProgramFilePath("");
  return status;
}

TEST(PasswordFile, TheStubAndDadTakeTheSameLine) {
  // One byte past the limit. As a first line it makes the file unreadable. Placed twice after a
  // short first line, it makes a large file whose first line still fits.
  const std::string beyondTheLimit(platform::kFirstLineLimit + 1, 'x');
  const FileCase cases[] = {
      {"LF", "geheim\nnot this\n", "geheim", Outcome::Opens},
      {"CR LF", "geheim\r\nnot this\r\n", "geheim", Outcome::Opens},
      {"byte order mark", "\xEF\xBB\xBFgeheim\r\n", "geheim", Outcome::Opens},
      {"no line end", "geheim", "geheim", Outcome::Opens},
      {"CR without LF at the end", "geheim\r", "geheim", Outcome::Opens},
      {"CR inside the line", "geh\reim\n", "geh\reim", Outcome::Opens},
      {"blanks are part of it", " geh eim \n", " geh eim ", Outcome::Opens},
      // Only the first line is read, however long the rest.
      {"file over 64 KiB", "geheim\r\n" + beyondTheLimit + beyondTheLimit, "geheim", Outcome::Opens},
      {"first line of 64 KiB", std::string(platform::kFirstLineLimit, 'p') + "\n",
       std::string(platform::kFirstLineLimit, 'p'), Outcome::Opens},
      {"empty", "", "", Outcome::Empty},
      {"only a mark and a line end", "\xEF\xBB\xBF\r\n", "", Outcome::Empty},
      {"first line over 64 KiB", beyondTheLimit + "\n", "", Outcome::Unreadable},
  };
  TempFolder folder;
  const std::string package = folder.File("package.exe");
  // Both files are shared by all cases and rewritten each round. The blank and the non-ASCII
  // character in the name check that both readers reach the same path.
  const std::string passwordFile = folder.File("pass w\xC3\xB6rter.txt");
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveSpec spec;
    spec.stub = {'M', 'Z'};
    // A refused case still packs with a real password, so a refusal can only come from the
    // password file.
    spec.password = c.outcome == Outcome::Opens ? c.password : "geheim";
    spec.entries = {Entry("C:\\a.txt", {'a'}, false)};
    WriteArchive(spec, package);
    dadtest::WriteFile(passwordFile, c.content);

    // Each case and each reader gets its own destination, so one reader's output cannot pass the
    // other's check.
    const std::string out = folder.File(std::string("out ") + c.name);
    const int expectedStub = c.outcome == Outcome::Opens   ? kExitAllWritten
                             : c.outcome == Outcome::Empty ? kExitPassword
                                                           : kExitBadSwitches;
    EXPECT_EQ(RunStub(package, passwordFile, out + " stub"), expectedStub);
    const dadtest::DadResult dad =
        dadtest::RunDad({"extract", package, "--password-file", passwordFile, "-q", "-d", out + " dad"});
    // dad gives kExitUsage for both refusals, where the stub tells them apart, so the message
    // checked below is what separates Empty from Unreadable.
    EXPECT_EQ(dad.status, c.outcome == Outcome::Opens ? kExitOk : kExitUsage) << dad.err;
    if (c.outcome != Outcome::Opens) {
      const char* why = c.outcome == Outcome::Empty ? "the password is empty" : "cannot read the password file";
      EXPECT_NE(dad.err.find(why), std::string::npos) << dad.err;
    }
    // A refused password file must leave nothing extracted, so a.txt is expected to read back as
    // empty for both readers.
    EXPECT_EQ(dadtest::ReadFile(out + " stub/a.txt"), c.outcome == Outcome::Opens ? "a" : "");
    EXPECT_EQ(dadtest::ReadFile(out + " dad/a.txt"), c.outcome == Outcome::Opens ? "a" : "");
  }
}

}  // namespace
}  // namespace dad
