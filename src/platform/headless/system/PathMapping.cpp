#include "platform/headless/system/PathMapping.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace platform::headless {

// "Z:\a\b" -> "/a/b"; "\a" -> "/a"; "a\b" -> "a/b" (relative to the current
// folder). Another drive letter has no host folder: it maps to a path under a
// file, so that every access fails as on a missing drive, for root too (who
// could make a folder that merely does not exist).
std::string HostPath(const std::string& windowsPath) {
  std::string path = windowsPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= 2 && path[1] == ':') {
    char drive = static_cast<char>(path[0] & ~0x20);
    std::string rest = path.substr(2);
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    if (drive != 'Z') return "/dev/null/drive-" + std::string(1, drive) + rest;
    return rest;
  }
  return path;
}

std::string WindowsPath(const std::string& hostPath) {
  std::string path = hostPath;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    path = std::string(cwd) + (path.empty() ? "" : "/" + path);
  }
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

}  // namespace platform::headless
