/*
 * Answers dad's host questions on POSIX: arguments, the bundled stub's path through
 * /proc/self/exe, environment text, whether stderr is a terminal and its width, errno text, open
 * descriptors left, signal handling and immediate exit.
 */
#include "dad/Host.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dad/Dad.h"

namespace dad {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string BundledStubPath() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length; on failure an
  // empty path goes to InstalledStubPath.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return InstalledStubPath(length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string());
}

std::optional<std::string> EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool PrepareStandardStreams() { return isatty(STDERR_FILENO); }

size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string LastSystemError() { return std::strerror(errno); }

bool LastErrorIsOutOfFiles() { return errno == EMFILE || errno == ENFILE; }

int OpenFilesLeft() {
  rlimit limit{};
  // Without a readable finite limit that fits an int, the budget counts as unlimited.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > INT_MAX) {
    return INT_MAX;
  }
  int open = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) open += entry->d_name[0] != '.';
    closedir(folder);
    --open;  // the folder's own
  }
  return std::max(static_cast<int>(limit.rlim_cur) - open, 0);
}

// The signals are blocked on every thread started from here on and taken by
// one that waits for them, where dad's own code may run.
void WhenInterrupted(void (*interrupted)(int status)) {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  // Blocked on the calling thread, the mask is inherited by threads made afterwards, the waiter
  // included; sigwait needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, interrupted] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    // 128 plus the signal number, as shells report it: SIGINT, 2, gives 130.
    interrupted(128 + signal);
  }).detach();
}

void EndNow(int status, const std::string& message) {
  for (size_t done = 0; done < message.size();) {
    const ssize_t wrote = write(STDERR_FILENO, message.data() + done, message.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // _exit skips atexit handlers and stdio flushing, which is why the message went out through
  // write() in a loop over partial writes.
  _exit(status);
}

void PauseBriefly() { usleep(1000); }

}  // namespace dad
