// File services of the platform: the only place that touches the file system.
//
// Paths are Windows paths in UTF-8 ("C:\Data\a.txt"), the program's one form
// of a host path. The win32 backend hands them to the wide API, an absolute
// path beyond MAX_PATH in the \\?\ form. The headless backend maps them onto
// the host the way Wine does: "Z:\" is "/", both slashes separate, a path without a drive
// is relative to the current folder. Other drive letters do not exist there.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

enum class SeekOrigin { Begin, Current, End };

// GENERIC_READ, shared for reading and writing, OPEN_EXISTING.
FileHandle OpenFileForReading(const std::string& path);
// GENERIC_WRITE, no sharing, CREATE_ALWAYS: creates or replaces, but never a
// read-only file (see MoveFileReplacing).
FileHandle CreateFileForWriting(const std::string& path);
// A new file only (CREATE_NEW), for writing and DELETE, no sharing, marked to
// be deleted when it is closed: whatever ends the writing early, a failure, a
// crash or a kill, leaves no file of that name. kNoFile when a file or folder
// of that name exists, when it cannot be made, or where the system cannot
// mark it (the win32 backend before Windows Vista); nothing is left then.
// The headless backend makes the file without a name (O_TMPFILE) and gives it
// its name when the mark is cleared, which Linux offers in place of the mark.
FileHandle CreateNewFileDeletedOnClose(const std::string& path);
// Clears that mark: the file stays once it is closed. False when the mark
// cannot be cleared (the file then goes when it is closed).
bool KeepFileOnClose(FileHandle file);
// Return the count moved; 0 at the end, on an error or for kNoFile.
int32_t ReadFile(FileHandle file, void* buffer, int32_t count);
int32_t WriteFile(FileHandle file, const void* buffer, int32_t count);
// Returns the new position, or -1 on an error.
int64_t SeekFile(FileHandle file, int64_t offset, SeekOrigin origin);
// Returns -1 for kNoFile or on an error.
int64_t FileSize(FileHandle file);
// False when the system reports a failure of the file (some file systems
// report a failed write only when the file is closed). Written data is left
// to the system's cache: waiting for the disk after each file would make a
// tree of small files many times slower to write.
bool CloseFile(FileHandle file);

// GetModuleFileNameW, unless a test or a tool has set another program file.
std::string ProgramFilePath();
void OverrideProgramFilePath(const std::string& path);

// GetTempPathW: ends in a backslash.
std::string TempFolder();
void OverrideTempFolder(const std::string& path);

// The process's current folder, without a trailing backslash except at a root.
std::string CurrentFolder();

// GetFileAttributesW succeeds and has the directory bit. Empty path: false.
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// Creates one folder (its parent must exist). True when it exists afterwards.
bool CreateFolder(const std::string& path);
// Replaces `to` if it exists. False when the move failed; `from` then stays.
// A read-only `to` is left as it is. Windows refuses it by itself; both
// backends check all the same, for Wine run as root and for the headless
// mapping, where read-only is a file without write bits (as Wine shows it).
bool MoveFileReplacing(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);

}  // namespace platform
