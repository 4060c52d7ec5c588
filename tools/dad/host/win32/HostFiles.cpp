// dad.exe's own file access, through the wide API: a host path is UTF-8, and
// no name may come back mangled to '?'.
#include "dad/host/HostFiles.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dad/host/win32/WideText.h"

namespace dad {

using win32::Utf8;
using win32::Wide;

HostFileFacts FactsOfHostFile(const std::string& path) {
  HostFileFacts facts;
  // A folder opens only with backup semantics; links are followed.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A path that cannot be opened, or whose information cannot be read, gives the facts as they
  // were constructed.
  if (file == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? HostFileKind::Folder
                 : GetFileType(file) == FILE_TYPE_DISK              ? HostFileKind::File
                                                                    : HostFileKind::Other;
    // Size and index come as 32-bit halves: high 1 and low 16 give 4294967312.
    facts.size = static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    // The volume serial with the file index identifies one file across paths, as device and inode
    // do on POSIX.
    facts.id = {info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  }
  CloseHandle(file);
  return facts;
}

std::optional<std::vector<std::string>> HostFolderNames(const std::string& path) {
  std::wstring pattern = Wide(path);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW((pattern + L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    // Only a root may hold nothing at all, not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &found));
  // FindNextFileW stops with ERROR_NO_MORE_FILES at the end. Any other error means the listing was
  // cut short, and it gives nothing rather than a partial list.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!complete) return std::nullopt;
  return names;
}

std::string HostReadProblem(const std::string& path) {
  // The C library's words, as dad says them on Linux.
  const int file = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY);
  if (file < 0) return std::strerror(errno);
  char byte;
  const int got = _read(file, &byte, 1);
  const int error = errno;
  _close(file);
  return got < 0 ? std::strerror(error) : "";
}

std::optional<std::string> CreateHostFileBeside(const std::string& path, std::string& error) {
  static unsigned serial = 0;
  // The start mixes the process id with the tick count so that two processes seldom try the same
  // names; serial moves on within one process.
  const unsigned start = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char ending[16];
    // Only the low 24 bits are kept, as six hex digits: a.zip becomes, for example,
    // a.zip.dad-00A3F1.
    std::snprintf(ending, sizeof ending, ".dad-%06X", (start + serial++) & 0xFFFFFFu);
    const std::string candidate = path + ending;
    // With _O_EXCL an existing name fails with EEXIST, the one failure that moves on to the next
    // candidate. After 1000 taken names, or on any other error, errno is reported.
    const int file = _wopen(Wide(candidate).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file >= 0) {
      _close(file);
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  error = std::strerror(errno);
  return std::nullopt;
}

std::string ReplaceHostFile(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, as POSIX rename does.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return "";
  return win32::SystemMessage(GetLastError());
}

void RemoveHostFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

// On Windows, host paths and system paths are the same.
std::string SystemPath(const std::string& hostPath) { return hostPath; }

std::string HostPathOf(const std::string& systemPath) { return systemPath; }

std::string SystemFolderPath(const std::string& hostPath) {
  const std::wstring wide = Wide(hostPath);
  // Called with no buffer, GetFullPathNameW returns the size needed, terminator included. Called
  // with a buffer, it returns the length without the terminator, so a whole result is shorter than
  // the buffer. A zero, or a result that no longer fits, falls back to the path as given.
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return hostPath;
  full.resize(length);
  return Utf8(full);
}

}  // namespace dad
