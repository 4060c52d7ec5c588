#include "archive/StoredNames.h"

#include <cstring>

#include "archive/Paths.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMaxStepLength = 255;
// A stored name's folders end within its first 255 characters under the
// shortest base, C:\, as the extractor's short paths held them: what ends
// beyond is refused, whatever the base.
constexpr size_t kFolderPathLimit = 255;

// Windows drops trailing dots and blanks from a step, and takes a device name
// with any extension ("con.txt") or trailing blanks ("nul ") as the device.
bool IsDeviceName(const std::string& step) {
  std::string stem = step.substr(0, step.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (platform::TextEqualIgnoreCase(stem, device)) return true;
  }
  if (stem.size() != 4) return false;
  const std::string prefix = stem.substr(0, 3);
  const unsigned char digit = static_cast<unsigned char>(stem[3]);
  // CP1252 0xB9, 0xB2, 0xB3 are the superscript digits, devices too.
  const bool portDigit = (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  return portDigit && (platform::TextEqualIgnoreCase(prefix, "COM") || platform::TextEqualIgnoreCase(prefix, "LPT"));
}

}  // namespace

std::string StoredStepProblem(const std::string& step) {
  if (step.empty()) return "it has an empty name";
  if (step.size() > kMaxStepLength) return "Windows allows no file or folder name longer than 255 characters";
  if (step == "..") return "'..' would leave the folder";
  if (step == ".") return "'.' names the folder itself";
  for (unsigned char c : step) {
    if (c < 0x20) return "Windows does not allow control characters in file names";
    if (std::strchr("<>:\"/\\|?*", c)) return std::string("Windows does not allow '") + char(c) + "' in file names";
  }
  // Windows drops the dots and blanks that end a step: ".. " is "..", "a.txt."
  // is "a.txt", so such a step would leave the folder or write another file.
  if (step.back() == '.' || step.back() == ' ') return "Windows drops a trailing dot or blank from file names";
  if (IsDeviceName(step)) return "'" + step + "' names a device on Windows";
  return "";
}

std::string StoredNameRemainder(const std::string& name) {
  // A stored name's characters are its bytes.
  const size_t folderLength = FolderPart(name.substr(0, kFolderPathLimit)).size();
  if (folderLength >= 4) return name.substr(3);
  if (folderLength >= 1) return FileNamePart(name);
  return name;
}

std::string RelativePathProblem(const std::string& relative) {
  if (relative.empty()) return "it has an empty name";
  if (IsSeparator(relative.front())) return "it names the root of a drive";
  if (IsSeparator(relative.back())) return "it names a folder, not a file";
  for (size_t start = 0; start <= relative.size();) {
    size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::string problem = StoredStepProblem(relative.substr(start, end - start));
    if (!problem.empty()) return problem;
    start = end + 1;
  }
  return "";
}

bool SafeRelativePath(const std::string& relative) { return RelativePathProblem(relative).empty(); }

namespace {

// Folders that end too far are refused under any base.
bool FoldersEndTooFar(const std::string& relative) {
  const size_t lastSeparator = relative.find_last_of("\\/");
  return lastSeparator != std::string::npos && 3 + lastSeparator >= kFolderPathLimit;
}

const char kFoldersTooFar[] = "its folders end beyond the 255th character of any path it could be written to";

}  // namespace

std::string StoredNameProblem(const std::string& name) {
  const std::string relative = StoredNameRemainder(name);
  const std::string problem = RelativePathProblem(relative);
  if (!problem.empty()) return "refused name: " + problem;
  return FoldersEndTooFar(relative) ? kFoldersTooFar : "";
}

std::string EntryTargetPath(const std::string& base, const std::string& name, std::string* problem) {
  const std::string relative = StoredNameRemainder(name);
  // An empty base would put the files at the root of the current drive.
  const std::string why = base.empty() ? "there is no folder to write it in" : RelativePathProblem(relative);
  if (problem != nullptr) *problem = why.empty() ? "" : "refused name: " + why;
  if (!why.empty()) return "";
  if (FoldersEndTooFar(relative)) {
    if (problem != nullptr) *problem = kFoldersTooFar;
    return "";
  }
  std::string path = base;
  if (path.back() != '\\') path += '\\';
  // Either slash separates; folders are made up to the last one.
  for (char c : platform::ArchiveTextToUtf8(relative)) path += c == '/' ? '\\' : c;
  return path;
}

std::string EntryOutputPath(const std::string& base, const std::string& name, TKnownFolders& known,
                            std::string* problem) {
  const std::string path = EntryTargetPath(base, name, problem);
  if (!path.empty()) MakeEntryFolders(path, known);
  return path;
}

void MakeEntryFolders(const std::string& path, TKnownFolders& known) {
  const std::string folder = FolderPart(path);
  if (known.insert(folder).second) CreateFolderTree(folder);
}
