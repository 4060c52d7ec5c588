/*
 * Runs dad.exe in a child process through scripts/wine-run, with a rebuilt environment, standard
 * input from /dev/null and both outputs captured in files of a temporary folder. It also runs
 * Linux dad in-process with string streams and a switched working directory. Both return a
 * DadOutcome, so a test can compare the two runs field by field.
 */
#include "wine/DadExe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dad/cli/Dad.h"
#include "support/TempFolder.h"
#include "wine/WineHost.h"

extern char** environ;

namespace fs = std::filesystem;

namespace wine {
namespace {

// A file that cannot be opened leaves the stream failed, so the iterator starts at end and the
// result is an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's own environment, with the locale Wine reads the arguments and
// the host's file names in, and OMBRIX_STUB as the test wants it.
std::vector<std::string> DadEnvironment(const std::optional<std::string>& stubVariable, const std::string& locale) {
  std::vector<std::string> variables;
  // Any inherited OMBRIX_STUB and locale variables are dropped, so only the values the test passes
  // take effect. The name is the text before the first '='; an entry without '=' counts as a whole
  // name.
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (name != "OMBRIX_STUB" && name != "LC_ALL" && name != "LANG" && name != "LC_CTYPE")
      variables.push_back(variable);
  }
  variables.push_back("LC_ALL=" + locale);
  if (stubVariable) variables.push_back("OMBRIX_STUB=" + *stubVariable);
  return variables;
}

}  // namespace

DadOutcome RunDadExe(const std::vector<std::string>& args, const std::string& folder,
                     const std::optional<std::string>& stubVariable, const std::string& locale,
                     const std::function<void(pid_t)>& meanwhile) {
  TempFolder captures;
  const std::string outPath = captures.File("out"), errPath = captures.File("err");
  // argv[0] is the wine-run script, with dad.exe as its first argument, followed by the test's own
  // arguments.
  std::vector<std::string> argv = {SourceDir() + "/scripts/wine-run", DadExePath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argPointers;
  // The pointers point into the strings of argv, which is not resized afterwards, so they stay
  // valid through posix_spawn.
  for (std::string& arg : argv) argPointers.push_back(arg.data());
  argPointers.push_back(nullptr);
  std::vector<std::string> environment = DadEnvironment(stubVariable, locale);
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // No console to ask a password on: every test gives it.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Truncated on each run, and read only after waitpid, so they hold the full output of this run.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a usable path as SourceDir builds it.
  const bool started =
      posix_spawn(&pid, argPointers[0], &actions, nullptr, argPointers.data(), environmentPointers.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  DadOutcome outcome;
  int status = 0;
  // Runs while the child is still alive and before the wait, for example to send it a signal.
  if (started && meanwhile) meanwhile(pid);
  if (started && waitpid(pid, &status, 0) == pid)
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
  outcome.out = Slurp(outPath);
  outcome.err = Slurp(errPath);
  return outcome;
}

DadOutcome RunLinuxDad(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& defaultStub) {
  std::ostringstream out, err;
  dad::Console console{out, err, false, nullptr, defaultStub};
  const fs::path saved = fs::current_path();
  // The working directory is process-wide, so it is switched only around RunDad and then restored.
  fs::current_path(folder);
  const int status = dad::RunDad(args, console);
  fs::current_path(saved);
  return {status, out.str(), err.str()};
}

}  // namespace wine
