/*
 * Splits Windows paths into folder and file name, creates folder trees and opens paths through the
 * shell.
 */
#include "archive/Paths.h"

#include "platform/Files.h"
#include "platform/Shell.h"

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Keeps the trailing ':' or '\'; C:\a\b.txt gives C:\a\. Index 0 is never tested, and a path with
// neither gives its first character.
std::string FolderPart(const std::string& path) {
  for (size_t i = path.size(); i >= 2; --i) {
    char c = path[i - 1];
    if (c == ':' || c == '\\') return path.substr(0, i);
  }
  return path.substr(0, 1);
}

std::string FileNamePart(const std::string& path) {
  size_t separator = path.find_last_of(":\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Trailing separators are stripped, keeping at least one character. Each parent is created at the
// separator that ends it, with doubled separators passed by, and only the last creation decides
// the result.
bool CreateFolderTree(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return false;
  if (platform::FolderExists(folder)) return true;
  // Every folder above it, from the top down; those that exist are passed by.
  for (size_t i = 1; i < folder.size(); ++i) {
    if (!IsSeparator(folder[i]) || IsSeparator(folder[i - 1])) continue;
    const std::string above = folder.substr(0, i);
    if (!platform::FolderExists(above)) platform::CreateFolder(above);
  }
  return platform::CreateFolder(folder);
}

void OpenInFolder(const std::string& path) {
  platform::ShellOpen("Open", path, "", FolderPart(path), platform::kShowNormal);
}

void ShowInExplorer(const std::string& path) {
  // Explorer opens the folder part, not the file itself.
  platform::ShellOpen("open", "explorer.exe", "/n,/e," + FolderPart(path), "", platform::kShowNormal);
}
