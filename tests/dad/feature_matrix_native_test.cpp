// The feature matrix's dad cases (tests/support/FeatureMatrix_native.h): the
// real dad extracts each case's package as a subprocess, with one worker or
// four, and is signalled once it writes where the case's event says so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "DadTestSupport.h"
#include "support/FeatureMatrix_native.h"
#include "support/Signing_native.h"
#include "support/TempFolder.h"

extern char** environ;

namespace dad {
namespace {

namespace fs = std::filesystem;
using matrix::Case;
using matrix::Event;
using matrix::Folders;
using matrix::Front;

// How the case's event reaches dad on Linux (scripts/feature-matrix).
int SignalOf(Event event) {
  switch (event) {
    case Event::Sigterm: return SIGTERM;
    case Event::Kill: return SIGKILL;
    case Event::SessionEnd: return SIGHUP;
    default: return SIGINT;
  }
}

// Runs dad extract on the case's package from its root, as a user would type
// it there, and delivers the case's event once dad writes.
matrix::Said ExtractSignalled(const Case& c, const Folders& folders, const std::string& errFile,
                              std::vector<std::string>& problems) {
  std::vector<std::string> args = {OMBRIX_DAD,
                                   "extract",
                                   "pkg/ombrix.exe",
                                   "-p",
                                   matrix::TypedPassword(c),
                                   "-d",
                                   folders.relativeDestination,
                                   "-q",
                                   "-j",
                                   c.front == Front::DadJ4 ? "4" : "1"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folders.root.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, OMBRIX_DAD, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " OMBRIX_DAD);
  int status = 0;
  bool ended = false;
  if (matrix::ComesWhileWriting(c.event)) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    while (!(writing = dadtest::WritesUnder(pid, folders.root, matrix::kUnderWay)) &&
           !(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!writing) problems.push_back("the first entry was never written");
    if (!ended) kill(pid, SignalOf(c.event));
  }
  if (!ended) waitpid(pid, &status, 0);
  matrix::Said said;
  said.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::istringstream err(dadtest::ReadFile(errFile));
  for (std::string line; std::getline(err, line);) said.lines.push_back(line);
  return said;
}

class FeatureMatrixDad : public ::testing::TestWithParam<Case> {};

TEST_P(FeatureMatrixDad, HoldsToTheRules) {
  const Case& c = GetParam();
  ASSERT_NE(c.number, 0) << c.words;
  TempFolder temp;
  const Folders folders = matrix::PrepareFolders(c, temp.File("case"));
  ArchiveSpec spec;
  spec.stub = signing::TinyProgram();  // a PE program, which can be signed
  matrix::WritePackage(c, spec, folders);
  std::vector<std::string> problems;
  const matrix::Said said = ExtractSignalled(c, folders, temp.File("err.txt"), problems);
  const std::vector<std::string> found = matrix::Problems(c, folders, said);
  problems.insert(problems.end(), found.begin(), found.end());
  matrix::Report(c, problems);
}

INSTANTIATE_TEST_SUITE_P(Table, FeatureMatrixDad, ::testing::ValuesIn(matrix::CasesOf({Front::DadJ1, Front::DadJ4})),
                         [](const ::testing::TestParamInfo<Case>& info) { return matrix::TestName(info.param); });

}  // namespace
}  // namespace dad
