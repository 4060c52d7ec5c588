// POSIX file services behind Windows paths (see PathMapping.cpp).
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/Overrides.h"
#include "platform/headless/system/PathMapping.h"

namespace platform {

using headless::HostPath;

namespace {

// Wine shows a file without write bits as read-only, and Windows neither
// writes nor replaces a read-only file; root could, so the bits are looked at.
bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

// The files made without a name, with the name each takes when it is kept.
// dad's workers make them on several threads.
std::mutex unnamedLock;
std::map<FileHandle, std::string> unnamedFiles;

std::string HostFolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  int fd = open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

FileHandle CreateFileForWriting(const std::string& path) {
  const std::string hostPath = HostPath(path);
  if (IsReadOnlyFile(hostPath)) return kNoFile;
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? kNoFile : fd;
}

// The mark of the win32 backend as Linux gives it: the file has no name
// until it is kept, so that a killed process leaves nothing, and it takes its
// name only where nothing has taken it meanwhile. Where the file system makes
// no file without a name, none is made (the caller goes the longer way).
FileHandle CreateNewFileDeletedOnClose(const std::string& path) {
  const std::string hostPath = HostPath(path);
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0) {
    errno = EEXIST;
    return kNoFile;
  }
  const int fd = open(HostFolderOf(hostPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return kNoFile;
  std::lock_guard<std::mutex> hold(unnamedLock);
  unnamedFiles[fd] = hostPath;
  return fd;
}

bool KeepFileOnClose(FileHandle file) {
  std::string hostPath;
  {
    std::lock_guard<std::mutex> hold(unnamedLock);
    auto found = unnamedFiles.find(file);
    if (found == unnamedFiles.end()) return file != kNoFile;
    hostPath = found->second;
    unnamedFiles.erase(found);
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hostPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

int32_t ReadFile(FileHandle file, void* buffer, int32_t count) {
  if (file == kNoFile || count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(static_cast<int>(file), static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t WriteFile(FileHandle file, const void* buffer, int32_t count) {
  if (file == kNoFile || count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n =
        write(static_cast<int>(file), static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekOrigin origin) {
  if (file == kNoFile) return -1;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), whence);
}

int64_t FileSize(FileHandle file) {
  struct stat info;
  if (file == kNoFile || fstat(static_cast<int>(file), &info) != 0) return -1;
  return info.st_size;
}

bool CloseFile(FileHandle file) {
  if (file == kNoFile) return false;
  {
    std::lock_guard<std::mutex> hold(unnamedLock);
    unnamedFiles.erase(file);
  }
  return close(static_cast<int>(file)) == 0;
}

std::string SystemProgramFilePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return headless::WindowsPath(std::string(buffer, static_cast<size_t>(n)));
}

std::string SystemTempFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string path = headless::WindowsPath(tmp && *tmp ? tmp : "/tmp");
  if (path.back() != '\\') path += '\\';
  return path;
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  std::string path = headless::WindowsPath(cwd);
  if (path == "Z:\\") return path;
  if (path.back() == '\\') path.pop_back();
  return path;
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(HostPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(HostPath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  return mkdir(HostPath(path).c_str(), 0755) == 0 || FolderExists(path);
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (IsReadOnlyFile(HostPath(to))) return false;
  return rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

bool DeleteFile(const std::string& path) { return unlink(HostPath(path).c_str()) == 0; }

}  // namespace platform
