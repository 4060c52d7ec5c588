// File services over the wide Win32 API: paths are UTF-8, and long absolute
// ones go in the \\?\ form (win32::FilePath).
#include "platform/Files.h"

#include <windows.h>

#include "platform/Overrides.h"
#include "platform/win32/system/WideText.h"
// The ANSI macro would rename our own DeleteFile.
#undef DeleteFile

namespace platform {

using win32::FilePath;

namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

// Windows refuses to write or replace a read-only file by itself; Wine run as
// root does not, so the attribute is checked first.
bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY;
}

// SetFileInformationByHandle, which Windows has since Vista: looked up, so
// that the stub still starts where it is absent.
using SetFileInformationProc = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

SetFileInformationProc SetFileInformation() {
  static const SetFileInformationProc proc = reinterpret_cast<SetFileInformationProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetFileInformationByHandle")));
  return proc;
}

bool MarkDeletedOnClose(HANDLE file, bool deleted) {
  // Its one member, DeleteFile, was renamed by the ANSI macro as windows.h was read.
  FILE_DISPOSITION_INFO disposition = {deleted ? TRUE : FALSE};
  return SetFileInformation()(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// A Win32 call that fills a buffer and returns the length of the text, or at
// least the buffer's size when the buffer was too small (GetModuleFileNameA
// then truncates, the others ask for more).
template <typename Call>
std::string FillString(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = call(static_cast<DWORD>(text.size()), &text[0]);
    if (length == 0) return "";
    if (length < text.size()) {
      text.resize(length);
      return win32::Utf8(text);
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  return FromHandle(CreateFileW(FilePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle CreateFileForWriting(const std::string& path) {
  if (IsReadOnlyFile(path)) return kNoFile;
  return FromHandle(
      CreateFileW(FilePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The handle answers for the name: CREATE_NEW fails where anything of that
// name exists, and a new file is never read-only.
FileHandle CreateNewFileDeletedOnClose(const std::string& path) {
  if (SetFileInformation() == nullptr) return kNoFile;
  const std::wstring name = FilePath(path);
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  if (!MarkDeletedOnClose(file, true)) {
    CloseHandle(file);
    ::DeleteFileW(name.c_str());  // made just now, empty
    return kNoFile;
  }
  return FromHandle(file);
}

bool KeepFileOnClose(FileHandle file) {
  return file != kNoFile && SetFileInformation() != nullptr && MarkDeletedOnClose(ToHandle(file), false);
}

int32_t ReadFile(FileHandle file, void* buffer, int32_t count) {
  DWORD done = 0;
  if (file == kNoFile || count <= 0) return 0;
  if (!::ReadFile(ToHandle(file), buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
  return static_cast<int32_t>(done);
}

int32_t WriteFile(FileHandle file, const void* buffer, int32_t count) {
  DWORD done = 0;
  if (file == kNoFile || count <= 0) return 0;
  if (!::WriteFile(ToHandle(file), buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
  return static_cast<int32_t>(done);
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekOrigin origin) {
  if (file == kNoFile) return -1;
  DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(ToHandle(file), distance, &position, method)) return -1;
  return position.QuadPart;
}

int64_t FileSize(FileHandle file) {
  LARGE_INTEGER size;
  if (file == kNoFile || !GetFileSizeEx(ToHandle(file), &size)) return -1;
  return size.QuadPart;
}

bool CloseFile(FileHandle file) { return file != kNoFile && CloseHandle(ToHandle(file)); }

std::string SystemProgramFilePath() {
  return FillString([](DWORD size, wchar_t* buffer) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::string SystemTempFolder() {
  return FillString([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); });
}

std::string CurrentFolder() {
  return FillString([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

bool FolderExists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  return CreateDirectoryW(FilePath(path).c_str(), nullptr) || FolderExists(path);
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (IsReadOnlyFile(to)) return false;
  return MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool DeleteFile(const std::string& path) { return ::DeleteFileW(FilePath(path).c_str()); }

}  // namespace platform
