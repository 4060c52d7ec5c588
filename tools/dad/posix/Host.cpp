#include "dad/Host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "dad/Dad.h"

namespace dad {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string BundledStubPath() {
  char buffer[PATH_MAX];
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

}  // namespace dad
