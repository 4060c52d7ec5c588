/*
 * Answers dad's questions about host files with POSIX calls: what a path is, what a folder holds,
 * whether a file can be read, and making, replacing and removing files. A new file is made beside
 * its target under a unique name, so that ReplaceHostFile can later rename it over the target. The
 * path functions hand over to the headless platform's mapping between host paths and Windows-style
 * paths.
 */
#include "dad/host/HostFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/headless/system/PathMapping.h"

namespace dad {

HostFileFacts FactsOfHostFile(const std::string& path) {
  HostFileFacts facts;
  struct stat info;
  // A path that stat cannot reach gives the facts exactly as they were constructed.
  if (stat(path.c_str(), &info) != 0) return facts;
  facts.kind = S_ISDIR(info.st_mode)   ? HostFileKind::Folder
               : S_ISREG(info.st_mode) ? HostFileKind::File
                                       : HostFileKind::Other;
  facts.size = info.st_size;
  // Device and inode together name one file, so two paths to the same file give the same id.
  facts.id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return facts;
}

std::optional<std::vector<std::string>> HostFolderNames(const std::string& path) {
  DIR* folder = opendir(path.c_str());
  if (!folder) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  return names;
}

std::string HostReadProblem(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char byte;
  // Opening can succeed on a folder, and reading one byte then fails with EISDIR. errno is taken
  // before close can change it.
  ssize_t got = read(fd, &byte, 1);
  int error = errno;
  close(fd);
  return got < 0 ? std::strerror(error) : "";
}

std::optional<std::string> CreateHostFileBeside(const std::string& path, std::string& error) {
  std::string pattern = path + ".dad-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // mkstemp makes the file for its owner alone; an archive is as readable as
  // any other new file.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern;
}

std::string ReplaceHostFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? "" : std::strerror(errno);
}

void RemoveHostFile(const std::string& path) { unlink(path.c_str()); }

std::string SystemPath(const std::string& hostPath) { return platform::headless::WindowsPath(hostPath); }

std::string SystemFolderPath(const std::string& hostPath) {
  return platform::headless::WindowsPath(std::filesystem::absolute(hostPath).lexically_normal().string());
}

std::string HostPathOf(const std::string& systemPath) { return platform::headless::HostPath(systemPath); }

}  // namespace dad
