// The feature matrix's cases of the window, /S and dad.exe
// (tests/support/FeatureMatrix_native.h), on a Windows whose ANSI code page
// is CP1252 (LANG de_DE.UTF-8), the driver speaking UTF-8 and the wide API.
// The 32-bit run, emulated where the kernel refuses 32-bit programs, takes
// the window's cases alone: the 64-bit run holds /S and dad.exe.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "support/FeatureMatrix_native.h"
#include "wine/DadExe.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

using matrix::Case;
using matrix::Event;
using matrix::Folders;
using matrix::Front;
using matrix::Said;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string HostFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The driver's exit code, or -1 for its words of a failure.
int Status(const std::string& reply) {
  return !reply.empty() && reply.find_first_not_of("0123456789") == std::string::npos ? std::stoi(reply) : -1;
}

class FeatureMatrix : public WineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Ask("unicode"), "");
  }

  // Waits for G to be written, then delivers the case's event
  // (scripts/feature-matrix says how it reaches each front end).
  void Interrupt(const Case& c, const Folders& folders, const std::function<void()>& deliver) {
    if (!matrix::ComesWhileWriting(c.event)) return;
    if (!WaitFor([&] { return matrix::WritingBegun(folders); }))
      problems_.push_back("the first entry was never written");
    deliver();
    if (c.event == Event::Kill) WaitFor([&] { return matrix::KilledEntryGone(c, folders); });
  }

  void AskInterruption(const Case& c, const Folders& folders) {
    Interrupt(c, folders, [&] {
      Ask(c.event == Event::Cancel ? "click CancelButton" : c.event == Event::Kill ? "kill" : "endsession");
    });
  }

  // The window: the password and the destination typed, OK, the event; then
  // the box, when one comes, answered, and the window closed with Cancel.
  Said InWindow(const Case& c, const Folders& folders) {
    Said said;
    if (StartProgramAt(folders.package).rfind("error", 0) == 0) return said;
    const std::string window = Ask("window 20000");
    if (!window.empty()) ADD_FAILURE() << "no window: " << window;
    Ask("replace PasswordEdit " + Escape(matrix::TypedPassword(c)));
    Ask("replace DestinationEdit " + Escape(WindowsPath(folders.destination)));
    Ask("click OkButton");
    AskInterruption(c, folders);
    if (c.event == Event::Kill) return said;
    const std::string box = Ask("box 120000");
    const std::string exited = "error: exited ";
    if (box.rfind(exited, 0) == 0) {
      said.status = Status(box.substr(exited.size(), box.find(' ', exited.size()) - exited.size()));
    } else {
      said.lines = Lines(Ask("boxtext"));
      said.lines.insert(said.lines.begin(), box);
      Ask("answer ok");
      Ask("click CancelButton");
      said.status = Status(Ask("exit 30000"));
    }
    said.children = Ask("children");
    return said;
  }

  // /S with the log and the password on the command line, the destination
  // last (it takes the rest of the line); no window may show.
  Said Silently(const Case& c, const Folders& folders) {
    Said said;
    const std::string log = folder_.File("run.log"), output = folder_.File("out.txt");
    const std::string command = "\"" + WindowsPath(folders.package) + "\" /L=\"" + WindowsPath(log) +
                                "\" /S /P=" + matrix::TypedPassword(c) + " /D=" + WindowsPath(folders.destination);
    const std::string started = Ask("startout " + WindowsPath(output) + "|" + command);
    if (started.rfind("error", 0) == 0) {
      ADD_FAILURE() << started;
      return said;
    }
    AskInterruption(c, folders);
    if (c.event == Event::Kill) return said;
    said.status = Status(Ask("quietexit 120000"));
    said.lines = Lines(HostFileText(output));
    said.children = Ask("children");
    // The log names each file written, then says what the console said.
    std::vector<std::string> logged;
    for (const std::string& file : matrix::WrittenFiles(c)) logged.push_back(WindowsPath(folders.base + "/" + file));
    logged.insert(logged.end(), said.lines.begin(), said.lines.end());
    if (Lines(HostFileText(log)) != logged) problems_.push_back("the log: " + HostFileText(log));
    return said;
  }

  // dad.exe from the case's folder, the user's number of workers, signalled
  // through Wine.
  Said WithDadExe(const Case& c, const Folders& folders) {
    const std::vector<std::string> args = {
        "extract", "pkg/ombrix.exe", "-p", matrix::TypedPassword(c), "-d", folders.relativeDestination, "-q"};
    const DadOutcome outcome = RunDadExe(args, folders.root, std::nullopt, "de_DE.UTF-8", [&](pid_t pid) {
      Interrupt(c, folders, [&] { kill(pid, c.event == Event::Kill ? SIGKILL : SIGINT); });
    });
    return Said{outcome.status, Lines(outcome.err), std::nullopt};
  }

  std::string StartProgramAt(const std::string& package) {
    const std::string reply = Ask("start \"" + WindowsPath(package) + "\"");
    if (reply.rfind("error", 0) == 0) ADD_FAILURE() << reply;
    return reply;
  }

  // The package's ANSI code page is CP1252 while the driver and the programs
  // it starts run; set before WineTest::SetUp starts the driver.
  ScopedLocale locale_{"de_DE.UTF-8"};
  // What the runner saw go wrong besides the rules of Problems.
  std::vector<std::string> problems_;
};

TEST_P(FeatureMatrix, HoldsToTheRules) {
  const Case& c = GetParam();
  ASSERT_NE(c.number, 0) << c.words;
  const Folders folders = matrix::PrepareFolders(c, folder_.File("case"));
  matrix::WritePackage(c, PlainSpec(), folders);
  Said said;
  switch (c.front) {
    case Front::Window: said = InWindow(c, folders); break;
    case Front::Silent: said = Silently(c, folders); break;
    default: said = WithDadExe(c, folders); break;
  }
  std::vector<std::string> problems = matrix::Problems(c, folders, said);
  problems.insert(problems.end(), problems_.begin(), problems_.end());
  matrix::Report(c, problems);
}

std::vector<Case> CasesOfThisRun() {
  if (StubArch() == "win32") return matrix::CasesOf({Front::Window});
  return matrix::CasesOf({Front::Window, Front::Silent, Front::DadExe});
}

INSTANTIATE_TEST_SUITE_P(Table, FeatureMatrix, ::testing::ValuesIn(CasesOfThisRun()),
                         [](const ::testing::TestParamInfo<Case>& info) { return matrix::TestName(info.param); });

}  // namespace
}  // namespace wine
