#include "wine/DriverSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "wine/WineHost.h"
#include "wine/driver/Escapes.h"
#include "wine/driver/Waits.h"

extern char** environ;

namespace wine {
namespace {

// Longer than any wait a command asks for (exit 300000 in the Cancel test);
// a driver silent this long is stuck.
constexpr int kReplyTimeoutMs = 330000;

// The suite's environment, with Wine's error lines on for the driver and the
// programs it starts (unless WINEDEBUG says otherwise): a program that cannot
// start then says why in the test's output. Their standard error is not
// compared with anything.
std::vector<char*> DriverEnvironment() {
  static std::string debug = "WINEDEBUG=-all,err+all";
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  if (!std::getenv("WINEDEBUG")) variables.push_back(debug.data());
  variables.push_back(nullptr);
  return variables;
}

}  // namespace

DriverSession::DriverSession() {
  signal(SIGPIPE, SIG_IGN);  // a driver that died shows as a failed Ask, not a dead suite
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string runner = SourceDir() + "/scripts/wine-run";
  const std::string driver = DriverPath();
  char* argv[] = {const_cast<char*>(runner.c_str()), const_cast<char*>(driver.c_str()), nullptr};
  if (posix_spawn(&pid_, runner.c_str(), &actions, nullptr, argv, DriverEnvironment().data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  toDriver_ = in[1];
  fromDriver_ = out[0];
}

DriverSession::~DriverSession() {
  if (toDriver_ >= 0) close(toDriver_);  // end of input: the driver cleans up and ends
  if (pid_ > 0) {
    int status = 0;
    for (unsigned long waited = 0; waited < driver::kHangMs && waitpid(pid_, &status, WNOHANG) == 0; waited += 20)
      usleep(20000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (fromDriver_ >= 0) close(fromDriver_);
}

std::string DriverSession::ReadLine() {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{fromDriver_, POLLIN, 0};
    if (poll(&ready, 1, kReplyTimeoutMs) <= 0) return "error driver gave no reply";
    char buffer[4096];
    const ssize_t got = read(fromDriver_, buffer, sizeof buffer);
    if (got <= 0) return "error driver ended";
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

std::string DriverSession::Ask(const std::string& command) {
  if (pid_ <= 0) return "error: driver not started";
  const std::string line = command + "\n";
  if (write(toDriver_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    return "error: driver not listening";
  const std::string reply = ReadLine();
  if (reply == "ok") return "";
  if (reply.rfind("ok ", 0) == 0) return driver::Unescape(reply.substr(3));
  return "error: " + (reply.rfind("error ", 0) == 0 ? reply.substr(6) : reply) + " (after " + command + ")";
}

std::vector<long> Numbers(const std::string& reply) {
  std::vector<long> numbers;
  std::istringstream in(reply);
  for (long n; in >> n;) numbers.push_back(n);
  return numbers;
}

}  // namespace wine
