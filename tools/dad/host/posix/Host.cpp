/*
 * Linux versions of the host functions. Arguments come from argv, and the stub path is found
 * relative to the executable that /proc/self/exe names. The terminal is asked about through
 * standard error, and the room for open files comes from the descriptor limit and /proc/self/fd.
 * Interruptions are taken by a thread waiting in sigwait, and EndNow writes its message with plain
 * write calls before _exit. Password prompts read /dev/tty with echo off, while handlers restore
 * the terminal if an ending signal arrives.
 */
#include "dad/host/Host.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace dad {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Leaves out argv[0], the program name.
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string InstalledStubPath(const std::string& programHostPath) {
  std::filesystem::path bin = std::filesystem::path(programHostPath).parent_path();
  // lexically_normal folds the "bin/.." step as text, without consulting the file system.
  return (bin / ".." / "share" / "ombrix" / "i686" / "ombrix.exe").lexically_normal().string();
}

std::string BundledStubPath() {
  char buffer[PATH_MAX];
  // readlink does not add a terminating zero, so the returned length bounds the string. On failure
  // the empty path gives a stub path relative to the current folder.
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

// EMFILE is the process's own limit, ENFILE the system's.
bool LastErrorIsOutOfFiles() { return errno == EMFILE || errno == ENFILE; }

int OpenFilesLeft() {
  rlimit limit{};
  // No limit, or one above INT_MAX, counts as INT_MAX.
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
  // Threads started later inherit this mask, the waiting thread among them, so the signals stay
  // pending until sigwait takes them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, interrupted] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    // For example SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    interrupted(128 + signal);
  }).detach();
}

void EndNow(int status, const std::string& message) {
  for (size_t done = 0; done < message.size();) {
    // Writes to the descriptor directly, past any stream buffering, and repeats after partial
    // writes.
    const ssize_t wrote = write(STDERR_FILENO, message.data() + done, message.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // _exit runs no atexit handlers or static destructors while other threads may still be working.
  _exit(status);
}

void PauseBriefly() { usleep(1000); }

namespace {

// A Ctrl-C at the prompt must not leave the terminal without echo: the
// signals that end dad put the terminal back first, then end it as before.
int promptTerminal = -1;
termios promptSaved;
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Puts back the terminal mode saved by AskTerminal, then raises the signal again with its default
// action, so dad ends as the signal would have ended it.
void RestoreAndEnd(int signal) {
  tcsetattr(promptTerminal, TCSAFLUSH, &promptSaved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchEndingSignals(bool on) {
  // Turning the handlers off sets the default action again, not whatever handler was set before.
  for (int signal : kEndingSignals) std::signal(signal, on ? RestoreAndEnd : SIG_DFL);
}

}  // namespace

std::optional<std::string> AskTerminal(const std::string& prompt) {
  // The terminal itself, not standard input, so the prompt still works when input comes from a
  // pipe.
  int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  termios saved;
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return std::nullopt;
  }
  termios silent = saved;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Echo is off, but ECHONL still echoes the newline when Enter is pressed.
  silent.c_lflag |= ECHONL;
  promptTerminal = tty;
  promptSaved = saved;
  // The handlers are set before echo goes off, so an interruption from here on finds the saved
  // mode.
  CatchEndingSignals(true);
  // TCSAFLUSH also discards anything typed before the prompt.
  tcsetattr(tty, TCSAFLUSH, &silent);
  ssize_t ignored = write(tty, prompt.data(), prompt.size());
  (void)ignored;
  std::string line;
  char c;
  bool ended = false;
  while (read(tty, &c, 1) == 1) {
    if (c == '\n') {
      ended = true;
      break;
    }
    line += c;
  }
  tcsetattr(tty, TCSAFLUSH, &saved);
  CatchEndingSignals(false);
  close(tty);
  // End of input with nothing read gives nothing; an empty line ended by Enter gives an empty
  // password.
  if (!ended && line.empty()) return std::nullopt;
  // Drops a carriage return left at the end of the line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace dad
